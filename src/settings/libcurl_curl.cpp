/*
 * Opens the shared library and fills one table of function pointers on first use; the outcome,
 * success or failure, is kept for the rest of the run.
 */
#include "settings/libcurl.h"

#include <dlfcn.h>

#include <optional>

namespace settings::backend {

namespace {

std::optional<Libcurl> load() {
    // Never unloaded: the shared handle may live until the process ends.
    void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return std::nullopt;
    bool complete = true;
    // One missing name clears `complete` for good, though the remaining names are still looked up.
    auto call = [&]<typename F>(F*& slot, const char* name) {
        slot = reinterpret_cast<F*>(dlsym(library, name));
        complete = complete && slot != nullptr;
    };
    Libcurl api{};
    call(api.global_init, "curl_global_init");
    call(api.easy_init, "curl_easy_init");
    call(api.easy_cleanup, "curl_easy_cleanup");
    call(api.easy_setopt, "curl_easy_setopt");
    call(api.easy_getinfo, "curl_easy_getinfo");
    call(api.easy_perform, "curl_easy_perform");
    call(api.easy_strerror, "curl_easy_strerror");
    call(api.slist_append, "curl_slist_append");
    call(api.slist_free_all, "curl_slist_free_all");
    // `complete` is tested first because global_init may be called only when its pointer was
    // found.
    if (!complete || api.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return std::nullopt;
    return api;
}

}  // namespace

const Libcurl* libcurl() {
    // A failed load is kept as well, so later calls return null without trying again.
    static const std::optional<Libcurl> api = load();
    return api ? &*api : nullptr;
}

}  // namespace settings::backend
