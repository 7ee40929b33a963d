// MHTML pages: any bytes read without fault; a page that reads has its
// HTML, its parts are found again by the names they were stored under, and
// the same bytes read the same twice. A second reading within the size
// limit of the first answers alike.
#include "FuzzSupport.h"

#include "foundation/xfMhtmlReader.h"

using qv::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = qv::fuzz::bytes(data, size);
    xfMhtmlLimits limits;
    limits.maxParts = 64;
    xfMhtmlDocument first;
    QString error;
    const bool read = xfReadMhtml(input, first, &error, limits);
    check(read || !error.isEmpty(), "a refusal says why");
    if (read)
        for (auto it = first.resources.constBegin(); it != first.resources.constEnd(); ++it) {
            const QByteArray* found = xfFindMhtmlResource(first, it.key());
            check(found && *found == it.value(), "a part is found by its own name", it.key());
            check(first.contentTypes.contains(it.key()), "every part has its type", it.key());
        }
    xfMhtmlDocument second;
    const bool again = xfReadMhtml(input, second, nullptr, limits);
    check(again == read && second.html == first.html && second.resources == first.resources,
          "the same bytes read the same");
    // A part named by any text is looked up without fault.
    (void)xfFindMhtmlResource(first, QString::fromUtf8(input.left(64)));
    return 0;
}
