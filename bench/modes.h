// The programs of bench_native, one per mode.
#ifndef BENCH_MODES_H
#define BENCH_MODES_H

#include <string>

int data_main(const std::string& dir);
// argv holds argc flags for the benchmark library.
int run_main(char* self, const char* file, const std::string& set, int argc,
             char** argv);
int profile_main(const char* fn, const char* index, const char* what,
                 const char* count);

#endif
