// libcurl, loaded when the first download (or its warm-up) needs it rather
// than with the program: libcurl and the thirty libraries it brings (TLS,
// Kerberos, LDAP, …) would otherwise be loaded and initialised before main()
// runs, about a dozen milliseconds before the splash strip could appear.
#pragma once

#include <curl/curl.h>

namespace settings::backend {

// The calls the download makes, named as in libcurl without the curl_ prefix.
struct Libcurl {
    CURLcode (*global_init)(long flags);
    CURL* (*easy_init)();
    void (*easy_cleanup)(CURL* handle);
    CURLcode (*easy_setopt)(CURL* handle, CURLoption option, ...);
    CURLcode (*easy_getinfo)(CURL* handle, CURLINFO info, ...);
    CURLcode (*easy_perform)(CURL* handle);
    const char* (*easy_strerror)(CURLcode code);
    curl_slist* (*slist_append)(curl_slist* list, const char* text);
    void (*slist_free_all)(curl_slist* list);
};

// Loaded once, from the system's library folders by its soname, and
// initialised; null when it is missing or lacks a call (the download then
// fails as "cannot start libcurl").
const Libcurl* libcurl();

}  // namespace settings::backend
