// Small owners for GLib, GObject and cairo resources.
#pragma once

#include <cairo.h>
#include <gdk/gdk.h>
#include <glib-object.h>

#include <memory>
#include <utility>

namespace kit::gtk {

// One reference to a GObject, dropped on destruction.
template <typename T>
class GObjectPtr {
public:
    GObjectPtr() = default;
    // Takes over the caller's reference; a floating one is sunk first so that
    // containers the object is added to later add references of their own.
    static GObjectPtr take(T* object) {
        GObjectPtr p;
        if (object && g_object_is_floating(object)) g_object_ref_sink(object);
        p.object_ = object;
        return p;
    }
    // Adds a reference of its own to an object someone else owns.
    static GObjectPtr retain(T* object) {
        GObjectPtr p;
        if (object) g_object_ref_sink(object);
        p.object_ = object;
        return p;
    }

    GObjectPtr(const GObjectPtr&) = delete;
    GObjectPtr& operator=(const GObjectPtr&) = delete;
    GObjectPtr(GObjectPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    GObjectPtr& operator=(GObjectPtr&& other) noexcept {
        if (this != &other) {
            reset();
            object_ = std::exchange(other.object_, nullptr);
        }
        return *this;
    }
    ~GObjectPtr() { reset(); }

    void reset() {
        if (object_) g_object_unref(std::exchange(object_, nullptr));
    }
    T* get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    T* object_ = nullptr;
};

// A GLib source id (timeout, idle) removed on destruction or replacement.
// A callback that ends its own source by returning G_SOURCE_REMOVE calls
// forget() first, so the stale id is never removed a second time.
class SourceId {
public:
    SourceId() = default;
    SourceId(const SourceId&) = delete;
    SourceId& operator=(const SourceId&) = delete;
    ~SourceId() { reset(); }

    void reset(guint id = 0) {
        if (id_ != 0) g_source_remove(id_);
        id_ = id;
    }
    void forget() { id_ = 0; }
    bool active() const { return id_ != 0; }

private:
    guint id_ = 0;
};

struct GFreeDeleter {
    void operator()(void* p) const { g_free(p); }
};
using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;

struct GErrorDeleter {
    void operator()(GError* e) const { g_error_free(e); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

struct ContextDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using ContextPtr = std::unique_ptr<cairo_t, ContextDeleter>;

struct RegionDeleter {
    void operator()(cairo_region_t* r) const { cairo_region_destroy(r); }
};
using RegionPtr = std::unique_ptr<cairo_region_t, RegionDeleter>;

struct VariantDeleter {
    void operator()(GVariant* v) const { g_variant_unref(v); }
};
using VariantPtr = std::unique_ptr<GVariant, VariantDeleter>;

struct EventDeleter {
    void operator()(GdkEvent* e) const { gdk_event_free(e); }
};
using EventPtr = std::unique_ptr<GdkEvent, EventDeleter>;

struct MainLoopDeleter {
    void operator()(GMainLoop* l) const { g_main_loop_unref(l); }
};
using MainLoopPtr = std::unique_ptr<GMainLoop, MainLoopDeleter>;

}  // namespace kit::gtk
