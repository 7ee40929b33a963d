#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>

// Bytes in memory as the XML library's input, handed over a chunk at a time
// through its read callback. The library's own memory readers first copy the
// whole input into a growing buffer; over this input it holds only the few
// kilobytes it is working on, as it does for a file. The bytes must stay
// unchanged until the parse returns.
struct ZXMLReaderInput
{
    const char* next = nullptr;
    size_t left = 0;

    static int read(void* context, char* buffer, int length)
    {
        auto* input = static_cast<ZXMLReaderInput*>(context);
        const size_t n = length > 0 ? std::min(input->left, size_t(length)) : 0;
        if (n > 0)
            std::memcpy(buffer, input->next, n);
        input->next += n;
        input->left -= n;
        return int(n);
    }
    static int close(void*) { return 0; }
};
