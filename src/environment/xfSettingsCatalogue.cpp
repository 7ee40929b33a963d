/*
 * Describes the profile's settings as one constant table and hands it out read-only, together with
 * a separate list of the keys kept in the machine hive. A caller gets a pointer to the first row
 * plus a row count and walks the table itself; no lookup by name is offered here. Which keys are
 * machine-wide is stated twice, by the last column of the table and by the name list, so a change
 * to one has to be made in the other. Both stay unchanged once built and can be kept by reference.
 */
#include "environment/xfSettingsCatalogue.h"

namespace xfSettings {

namespace {

// Each row is filled by position: section, key, kind, default, machine flag. Defaults are text
// whatever the kind, so a flag is "TRUE" or "FALSE" and a window position is "-1". An empty
// default and a null one differ: kToolBar defaults to empty text, while kCurrentVersion, kNomeFile
// and kRegistryCopyCreated have no default at all. The section does not decide the machine flag:
// kDisableCmdSrvTimer is set as machine-wide although its neighbours in the user section are not.
// The two gateway programs are keyed by literals, so other code must spell them exactly the same.
const Entry kEntries[] = {
    {kSectionUser, kMaximizeSession, Kind::Flag, "FALSE", false},
    {kSectionUser, kWorkBookMode, Kind::Flag, "FALSE", false},
    {kSectionUser, kCommandsBar, Kind::Flag, "TRUE", false},
    {kSectionUser, kRZAttribute, Kind::Flag, "FALSE", false},
    {kSectionUser, kPoint2Comma, Kind::Flag, "FALSE", false},
    {kSectionUser, kDisableCmdSrvTimer, Kind::Flag, "FALSE", true},
    {kSectionUser, kOptimizeGridWidth, Kind::Flag, "FALSE", false},
    {kSectionUser, kPlaySound, Kind::Flag, "FALSE", false},
    {kSectionUser, kUseNotificationAgent, Kind::Flag, "FALSE", false},
    {kSectionUser, kDisableSelMulti, Kind::Flag, "FALSE", false},
    {kSectionUser, kEnableSpeak, Kind::Flag, "FALSE", false},
    {kSectionUser, kBlockMenu, Kind::Flag, "FALSE", false},
    {kSectionUser, kMainFrameVersion, Kind::Integer, "4", false},
    {kSectionUser, kTabbedMainFrame, Kind::Flag, "FALSE", false},
    {kSectionUser, kUseIntegratedLookAndFeel, Kind::Flag, "FALSE", false},
    {kSectionUser, kSubfileSettings, Kind::Flag, "FALSE", false},
    {kSectionUser, kMinColumnWidth, Kind::Integer, "0", false},
    {kSectionUser, kBeepFrequency, Kind::Integer, "2000", false},
    {kSectionUser, kBeepDuration, Kind::Integer, "1000", false},
    {kSectionUser, kTastFunBig, Kind::Number, "0.000000", false},
    {kSectionUser, kTastFunMiddle, Kind::Number, "0.000000", false},
    {kSectionUser, kTastFunSmall, Kind::Number, "0.000000", false},
    {kSectionUser, kCmdServBig, Kind::Number, "0.000000", false},
    {kSectionUser, kCmdServMiddle, Kind::Number, "0.000000", false},
    {kSectionUser, kCmdServSmall, Kind::Number, "0.000000", false},
    {kSectionApplications, kSaveLastUser, Kind::Flag, "TRUE", true},
    {kSectionApplications, kPrintLog, Kind::Flag, "FALSE", true},
    {kSectionApplications, kPrintLogOnCGI, Kind::Flag, "FALSE", true},
    {kSectionApplications, kTraceEnabled, Kind::Flag, "FALSE", true},
    {kSectionApplications, kTraceTimeStatistics, Kind::Flag, "FALSE", true},
    {kSectionApplications, kBufferSizeOnPutIFSObjects, Kind::Integer, "1", true},
    {kSectionApplications, kScannerIndex, Kind::Integer, "0", true},
    {kSectionApplications, kPrintBoxSwitch, Kind::Text, "N", false},
    {kSectionApplications, kMaxHostDownloadMB, Kind::Integer, "32", false},
    {kSectionApplications, kMaxFormatFields, Kind::Integer, "20000", false},
    {kSectionApplications, kMaxScreenAnswerMB, Kind::Integer, "64", false},
    {kSectionApplications, kMaxSqlAnswerMB, Kind::Integer, "64", false},
    {kSectionApplications, kMaxIfsObjectMB, Kind::Integer, "512", false},
    {kSectionApplications, kMaxComponentMB, Kind::Integer, "512", false},
    {kSectionApplications, kMaxFileManagerTransferMB, Kind::Integer, "0", false},
    {kSectionApplications, kUseSystemProxy, Kind::Flag, "TRUE", false},
    {kSectionApplications, kReservedImageName, Kind::Text, "", false},
    {kSectionApplications, kNoticeDisplayFile, Kind::Text, kNoticeDisplayFileDefault, false},
    {kSectionApplications, kNoticeControlFormat, Kind::Text, kNoticeControlFormatDefault, false},
    {kSectionApplications, kNoticeSubfileFormat, Kind::Text, kNoticeSubfileFormatDefault, false},
    {kSectionApplications, kNoticeDateField, Kind::Text, kNoticeDateFieldDefault, false},
    {kSectionApplications, kNoticeReleaseField, Kind::Text, kNoticeReleaseFieldDefault, false},
    {kSectionApplications, kNoticeSectorField, Kind::Text, kNoticeSectorFieldDefault, false},
    {kSectionApplications, kNoticeSeenField, Kind::Text, kNoticeSeenFieldDefault, false},
    {kSectionApplications, kNoticeTextField, Kind::Text, kNoticeTextFieldDefault, false},
    {kSectionApplications, kNoticeIdField, Kind::Text, kNoticeIdFieldDefault, false},
    {kSectionApplications, kNoticePartField, Kind::Text, kNoticePartFieldDefault, false},
    {kSectionApplications, kAttachmentDisplayFile, Kind::Text, kAttachmentDisplayFileDefault, false},
    {kSectionApplications, kAttachmentLibrary, Kind::Text, kAttachmentLibraryDefault, false},
    {kSectionApplications, kAttachmentClassListProgram, Kind::Text, kAttachmentClassListProgramDefault, false},
    {kSectionApplications, kAttachmentRevisionProgram, Kind::Text, kAttachmentRevisionProgramDefault, false},
    {kSectionApplications, kAttachmentDataSourceProgram, Kind::Text, kAttachmentDataSourceProgramDefault, false},
    {kSectionApplications, kAttachmentAfterExchangeProgram, Kind::Text, kAttachmentAfterExchangeProgramDefault, false},
    {kSectionApplications, kAttachmentDeletionProgram, Kind::Text, kAttachmentDeletionProgramDefault, false},
    {kSectionApplications, kAttachmentSecondDeletionProgram, Kind::Text, kAttachmentSecondDeletionProgramDefault, false},
    {kSectionApplications, kAttachmentClassTable, Kind::Text, kAttachmentClassTableDefault, false},
    {kSectionApplications, kAttachmentTemplateTable, Kind::Text, kAttachmentTemplateTableDefault, false},
    {kSectionApplications, kAttachmentDataSourceTable, Kind::Text, kAttachmentDataSourceTableDefault, false},
    {kSectionClientServer, kHostname, Kind::Text, "", false},
    {kSectionClientServer, kUsername, Kind::Text, "", false},
    {kSectionClientServer, kJobname, Kind::Text, "QV", false},
    {kSectionClientServer, kSystemUser, Kind::Text, kSystemUserDefault, false},
    {kSectionClientServer, kSystemPassword, Kind::Text, "", false},
    {kSectionClientServer, kSystemPasswordGateway, Kind::Text, "", false},
    {kSectionClientServer, kSystemPasswordPlain, Kind::Flag, "FALSE", false},
    {kSectionClientServer, kSystemPasswordCa, Kind::Text, "", false},
    // the gateway's SQL and command programs (the simulator answers under the same names)
    {kSectionClientServer, "SqlQueryProgram", Kind::Text, "QVSQLQRY", false},
    {kSectionClientServer, "CommandProgram", Kind::Text, "QVCMDEXC", false},
    {nullptr, kMainWindowPosX, Kind::Integer, "-1", false},
    {nullptr, kMainWindowPosY, Kind::Integer, "-1", false},
    {nullptr, kMainWindowSizeX, Kind::Integer, "-1", false},
    {nullptr, kMainWindowSizeY, Kind::Integer, "-1", false},
    {nullptr, kToolBar, Kind::Text, "", false},
    {nullptr, kMenuBar, Kind::Text, "", false},
    {nullptr, kFKeysBarPosition, Kind::Text, "", false},
    {nullptr, kOptionsBarPosition, Kind::Text, "", false},
    {nullptr, kServicesCommandsBarPosition, Kind::Text, "", false},
    {nullptr, kLastExecutedCall, Kind::Text, "", false},
    {nullptr, kDirectoryInstallazione, Kind::Text, "", true},
    {nullptr, kInstallDirectory, Kind::Text, "", true},
    {nullptr, kFileName, Kind::Text, "", true},
    {nullptr, kCurrentVersion, Kind::Text, nullptr, true},
    {nullptr, kNomeFile, Kind::Text, nullptr, true},
    {nullptr, kRegistryCopyCreated, Kind::Flag, nullptr, true},
};

} // namespace

// Returns the table itself, not a copy, so the pointer stays valid for the whole run and must not
// be freed. The table has no end marker, and a null section is an ordinary row of the
// application's own section, so a loop has to stop at the count and not at a null.
const Entry* catalogue(int* count)
{
    // The count is optional; a null pointer skips it. It is worked out from the array's size, so
    // an added row is counted without further change: with 40-byte rows, as on a usual 64-bit
    // build, the 89 rows take 3560 bytes, and 3560 / 40 gives 89.
    if (count)
        *count = int(sizeof(kEntries) / sizeof(kEntries[0]));
    // The array decays to a pointer here, which loses its length; the division above works only
    // where the array type is still visible.
    return kEntries;
}

// Gives the same 14 names that carry a true machine flag in the table, in another order and
// without their sections. A name is therefore enough to decide the hive, which holds only while no
// key of this list is also used as a per-user key in another section.
const QStringList& machineWideKeys()
{
    // Built on the first call and kept afterwards; the language makes that first construction
    // happen once even when threads race for it. QStringLiteral takes only literals, so the names
    // are spelled out here instead of using the header's constants, and renaming a key there does
    // not change this list.
    static const QStringList keys = {
        QStringLiteral("CurrentVersion"), QStringLiteral("DirectoryInstallazione"),
        QStringLiteral("InstallDirectory"), QStringLiteral("NomeFile"), QStringLiteral("FileName"),
        QStringLiteral("RegistryCopyCreated"), QStringLiteral("PrintLog"), QStringLiteral("PrintLogOnCGI"),
        QStringLiteral("SaveLastUser"), QStringLiteral("ScannerIndex"), QStringLiteral("TraceEnabled"),
        QStringLiteral("TraceTimeStatistics"), QStringLiteral("BufferSizeOnPutIFSObjects"),
        QStringLiteral("DisableCmdSrvTimer"),
    };
    return keys;
}

} // namespace xfSettings
