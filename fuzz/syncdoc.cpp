// Synchronisation documents as the host hands them back (QVDOC / QVHEAD /
// SYNC): any bytes read without fault; a record that was read is written
// again as a well-formed document that reads back the same.
#include "FuzzSupport.h"

#include "environment/xfSyncRecording.h"

namespace {

QString describe(const xfSyncInfo& r)
{
    QStringList parts{r.m_name, r.m_dataDisplay, r.m_screen, QString::number(r.m_beforeKey),
                      QString::number(r.m_afterKey), r.m_dataFormats.join(u'|'), r.m_syncFormats.join(u'|')};
    for (const xfSyncDataField& f : r.m_dataFields)
        parts << f.m_fieldName << f.m_dataRecordName << f.m_recordName << f.m_sourceFields.join(u'|');
    return parts.join(u'#');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = qv::fuzz::bytes(data, size);
    std::unique_ptr<xfSyncInfo> record = ParseSyncDocument(input);
    if (!record)
        return 0;
    const QByteArray written = xfWriteSyncDocument(*record);
    qv::fuzz::check(!written.isEmpty(), "a record read is written again");
    std::unique_ptr<xfSyncInfo> again = ParseSyncDocument(written);
    qv::fuzz::check(again != nullptr, "the written document is well-formed", QString::fromUtf8(written));
    // Texts carrying characters XML cannot hold come back with blanks: the
    // second round trip is exact.
    const QByteArray rewritten = xfWriteSyncDocument(*again);
    std::unique_ptr<xfSyncInfo> third = ParseSyncDocument(rewritten);
    qv::fuzz::check(third && describe(*third) == describe(*again), "the document reads back unchanged",
                    describe(*again));
    return 0;
}
