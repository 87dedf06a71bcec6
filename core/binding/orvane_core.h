/* The exported interface of liborvane_core: an opaque library handle and plain C calls.
 * Every call answers ORVANE_OK or an error kind, with the message in `err` (free it with
 * orvane_free). Texts are UTF-8 with explicit lengths; returned texts are NUL-terminated. */
#ifndef ORVANE_CORE_H
#define ORVANE_CORE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(ORVANE_CORE_BUILDING)
#define ORVANE_API __attribute__((visibility("default")))
#else
#define ORVANE_API
#endif

#define ORVANE_ABI_VERSION 2

typedef enum orvane_error_kind {
  ORVANE_OK = 0,
  ORVANE_ERR_VALUE = 1,
  ORVANE_ERR_TYPE = 2,
  ORVANE_ERR_OVERFLOW = 3,
  ORVANE_ERR_KEY = 4,
  ORVANE_ERR_ATTRIBUTE = 5,
  ORVANE_ERR_UNKNOWN_METHOD = 6,
  ORVANE_ERR_BAD_ARGUMENTS = 7,
  ORVANE_ERR_SQLITE = 8,
  ORVANE_ERR_JSON = 9,
  ORVANE_ERR_IO = 10,
  ORVANE_ERR_ACCOUNT_MISMATCH = 11,
  /* The object is already in use by one of its own operations (a runtime error). */
  ORVANE_ERR_BORROWED = 12,
  /* A broken invariant or a call from a thread other than the owner. */
  ORVANE_ERR_FAULT = 13
} orvane_error_kind;

typedef struct orvane_error {
  int kind;      /* an orvane_error_kind */
  char* message; /* the exact text, or NULL on success */
} orvane_error;

typedef struct orvane_library orvane_library;

/* Receives warnings that cannot be raised, such as an object dropped on a foreign thread. */
typedef void (*orvane_warning_hook)(const char* message, void* context);

ORVANE_API orvane_library* orvane_library_open(const char* path, size_t path_len, const char* app_version,
                                               size_t app_version_len, orvane_error* err);
/* A second object on a library another object of this process has open, for commands alone
 * (a long write on a thread of its own): nothing is created, upgraded, migrated, seeded or
 * cleaned; a file that would need any of that is refused unchanged. Bound to the calling thread. */
ORVANE_API orvane_library* orvane_library_attach(const char* path, size_t path_len, const char* app_version,
                                                 size_t app_version_len, orvane_error* err);
/* result_json: the result text. events: the event names joined by '\n' (empty when none). */
ORVANE_API int orvane_library_call(orvane_library* lib, const char* method, size_t method_len, const char* args_json,
                                   size_t args_len, char** result_json, char** events, orvane_error* err);
ORVANE_API int orvane_library_release(orvane_library* lib, orvane_error* err);
ORVANE_API int orvane_library_reopen(orvane_library* lib, orvane_error* err);
ORVANE_API int orvane_library_checkpoint(orvane_library* lib, orvane_error* err);
ORVANE_API int orvane_library_path(orvane_library* lib, char** path, orvane_error* err);
/* On the owner thread: closes the file and frees the object. On any other thread the object
 * is left alone (its connection stays open) and one warning goes to the warning hook. */
ORVANE_API void orvane_library_close(orvane_library* lib);

ORVANE_API int orvane_call_pure(const char* method, size_t method_len, const char* args_json, size_t args_len,
                                char** result_json, orvane_error* err);

ORVANE_API void orvane_free(char* text);
ORVANE_API void orvane_set_warning_hook(orvane_warning_hook hook, void* context);

/* All of the above in one table, for a loader that finds the library at run time. */
typedef struct orvane_core_api {
  int abi_version;
  orvane_library* (*library_open)(const char*, size_t, const char*, size_t, orvane_error*);
  int (*library_call)(orvane_library*, const char*, size_t, const char*, size_t, char**, char**, orvane_error*);
  int (*library_release)(orvane_library*, orvane_error*);
  int (*library_reopen)(orvane_library*, orvane_error*);
  int (*library_checkpoint)(orvane_library*, orvane_error*);
  int (*library_path)(orvane_library*, char**, orvane_error*);
  void (*library_close)(orvane_library*);
  int (*call_pure)(const char*, size_t, const char*, size_t, char**, orvane_error*);
  void (*free_text)(char*);
  void (*set_warning_hook)(orvane_warning_hook, void*);
  orvane_library* (*library_attach)(const char*, size_t, const char*, size_t, orvane_error*);
} orvane_core_api;

ORVANE_API const orvane_core_api* orvane_core_get_api(void);

#ifdef __cplusplus
}
#endif

#endif
