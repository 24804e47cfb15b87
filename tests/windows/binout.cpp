// Linked into the Windows case runner: puts stdout, and every file it
// opens, into binary mode before main runs, so that its output has the
// same bytes as on Linux (no CR is added before each LF).
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>

namespace {

int binary(void)
{
    _fmode = _O_BINARY;
    return _setmode(_fileno(stdout), _O_BINARY);
}

[[maybe_unused]] const int binout = binary();

}  // namespace
