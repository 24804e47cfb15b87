// Loads a plug-in the way the host does and calls its entry point.
#ifndef STAND_HOST_H
#define STAND_HOST_H

#include "../common/host.h"

typedef void (*mexfn)(int nlhs, mxArray* plhs[], int nrhs,
                      const mxArray* prhs[]);

// The entry point of the plug-in file at path; exits with a message when it
// cannot be loaded.
mexfn host_load(const char* path);

#endif
