// Stand-in for the host's message library: mexPrintf captures what the
// plug-in prints, so that tests can compare it byte for byte.
#include <stdarg.h>
#include <stdio.h>

#include <string>

#include "controls.h"

namespace {

thread_local std::string printed;
thread_local int prints;
bool echo;

}  // namespace

extern "C" {

int mexPrintf(const char* text, ...)
{
    char buf[1024];
    va_list ap;
    va_start(ap, text);
    int len = vsnprintf(buf, sizeof buf, text, ap);
    va_end(ap);
    printed += buf;
    ++prints;
    standin_log_add("mexPrintf", nullptr);
    if (echo)
        fputs(buf, stdout);
    return len;
}

const char* standin_printed(void) { return printed.c_str(); }
int standin_print_count(void) { return prints; }
void standin_print_clear(void) { printed.clear(); prints = 0; }
void standin_print_echo(bool on) { echo = on; }
}
