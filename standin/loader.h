// Loads a plug-in the way the host does and calls its entry point.
#ifndef LOADER_H
#define LOADER_H

#include "../common/mex_api.h"

typedef void (*mexfn)(int nlhs, mxArray* plhs[], int nrhs,
                      const mxArray* prhs[]);

// The entry point of the plug-in file at path; exits with a message when it
// cannot be loaded.
mexfn load_mex(const char* path);

#endif
