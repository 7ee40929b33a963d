// The print box's list file: any bytes read without fault; entries are only
// ever appended, and the same bytes read again append as many again.
#include "FuzzSupport.h"

#include "attachments/core/xfPrintBox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = qv::fuzz::bytes(data, size);
    xfPrintBoxList list;
    const int count = xfReadPrintBoxList(bytes, list);
    qv::fuzz::check(count == int(list.size()), "the count is the list's");
    for (const auto& e : list)
        qv::fuzz::check(e != nullptr, "every entry is there");
    qv::fuzz::check(xfReadPrintBoxList(bytes, list) == 2 * count, "the same bytes append the same");
    for (const auto& e : list)
        (void)xfChoosePrintBoxLink(*e);
    return 0;
}
