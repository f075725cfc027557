/* The browser build has no cairo. The command line's files that name a
   picture see only these declarations; the ones that draw are not in that
   build (app/web/Pictures.cpp refuses pictures instead). */
#pragma once

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef enum _cairo_status { CAIRO_STATUS_SUCCESS = 0, CAIRO_STATUS_WRITE_ERROR = 11 } cairo_status_t;
