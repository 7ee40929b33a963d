// Help records: any bytes read without fault as one document's answer
// (QVDOC/QVHEAD) and as the help-class query answer. A class answer that
// loads nothing leaves the classes already held.
#include "FuzzSupport.h"

#include "common/TestSupport.h"
#include "host/xfQVHCLList.h"
#include "host/xfQVHDC.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = qv::fuzz::bytes(data, size);
    xfQVHDC document;
    const bool loaded = document.LoadFromBuffer(bytes.constData(), int(bytes.size()));
    qv::fuzz::check(loaded || (document.m_key.isEmpty() && document.m_title.isEmpty()), "nothing without an answer");

    const QString folder = qv::fuzz::scratchFolder(QStringLiteral("helprecords"));
    const QString path = folder + QStringLiteral("/classes.xml");
    if (!qv::test::writeFile(path, bytes))
        return 0;
    xfQVHCLList list;
    const int count = list.LoadFromFile(path);
    qv::fuzz::check(count == list.GetCount(), "the count is the list's");
    for (int i = 0; i < list.GetCount(); ++i)
        qv::fuzz::check(list.FindClass(list.At(i).m_helpClass) != nullptr, "every class is found by its number");
    // Loading again gives the same classes.
    qv::fuzz::check(list.LoadFromFile(path) == count, "the same bytes load the same");
    return 0;
}
