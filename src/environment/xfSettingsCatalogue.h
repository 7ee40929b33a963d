#pragma once

#include <QString>
#include <QStringList>

// Sections and keys of the default profile "xf400.ini", with each key's kind
// and default. The layer writes a missing key back with its default, so the
// non-empty defaults here are what a fresh installation ends up holding.
namespace xfSettings {

inline constexpr const char* kDefaultProfile = "xf400.ini";

inline constexpr const char* kSectionUser = "SezioneUtente";
inline constexpr const char* kSectionApplications = "SezioneApplicazioni";
inline constexpr const char* kSectionClientServer = "SezioneClientServer";

// SezioneUtente
inline constexpr const char* kMaximizeSession = "MaximizeSession";
inline constexpr const char* kWorkBookMode = "WorkBookMode";
inline constexpr const char* kCommandsBar = "CommandsBar";
inline constexpr const char* kRZAttribute = "RZAttribute";
inline constexpr const char* kPoint2Comma = "Point2Comma";
inline constexpr const char* kDisableCmdSrvTimer = "DisableCmdSrvTimer";
inline constexpr const char* kOptimizeGridWidth = "OptimizeGridWidth";
inline constexpr const char* kPlaySound = "PlaySound";
inline constexpr const char* kUseNotificationAgent = "UseNotificationAgent";
inline constexpr const char* kDisableSelMulti = "DisableSelMulti";
inline constexpr const char* kEnableSpeak = "EnableSpeak";
inline constexpr const char* kBlockMenu = "BlockMenu";
inline constexpr const char* kMainFrameVersion = "MainFrameVersion";
inline constexpr const char* kTabbedMainFrame = "TabbedMainFrame";
inline constexpr const char* kUseIntegratedLookAndFeel = "UseIntegratedLookAndFeel";
inline constexpr const char* kBeepFrequency = "BeepFrequency";
inline constexpr const char* kBeepDuration = "BeppDuration"; // spelled so in every profile
inline constexpr const char* kTastFunBig = "nTastFunBig";
inline constexpr const char* kTastFunMiddle = "nTastFunMiddle";
inline constexpr const char* kTastFunSmall = "nTastFunSmall";
inline constexpr const char* kCmdServBig = "nCmdServBig";
inline constexpr const char* kCmdServMiddle = "nCmdServMiddle";
inline constexpr const char* kCmdServSmall = "nCmdServSmall";
inline constexpr const char* kCompanyNumberFmt = "NumeroDitta%1";        // 1..9
inline constexpr const char* kCompanyNameFmt = "RagioneSocialeDitta%1";  // 1..9
inline constexpr const char* kHostFmt = "Host%1";                        // 1..20
inline constexpr const char* kCurrentShortcutFmt = "CurrentShortcut%1";
inline constexpr const char* kRecentProgramFmt = "CodiceElaborato%1%2";  // application, 1..13
inline constexpr const char* kOldRecentProgramFmt = "CodiceElaborato%1"; // 1..13
inline constexpr const char* kUseVistaIconsFmt = "UseVistaIcons-%1";
// On: a subfile's saved settings and filter of the job (what the user chose
// earlier in the job) come back when its pages are read again and when its
// grid loads. Off keeps every list as the host sends it.
inline constexpr const char* kSubfileSettings = "SubfileSettings";
inline constexpr const char* kMinColumnWidth = "MinColumnWidth";

// SezioneApplicazioni
inline constexpr const char* kSaveLastUser = "SaveLastUser";
inline constexpr const char* kLastInformationSystemFmt = "LastInformationSystem-%1";
inline constexpr const char* kPrintLog = "PrintLog";
inline constexpr const char* kPrintLogOnCGI = "PrintLogOnCGI";
inline constexpr const char* kTraceEnabled = "TraceEnabled";
inline constexpr const char* kTraceTimeStatistics = "TraceTimeStatistics";
inline constexpr const char* kBufferSizeOnPutIFSObjects = "BufferSizeOnPutIFSObjects";
inline constexpr const char* kScannerIndex = "ScannerIndex";
// "Y" lets the print box list another user's spool documents (the host
// decides whose it serves; the switch only opens the user edit).
inline constexpr const char* kPrintBoxSwitch = "PrintBoxSwitch";
// Limits on host input: megabytes a downloaded resource (icon, picture,
// logo, style file, display-file container) or an entry unpacked from it
// may have, and field controls one format surface may hold.
inline constexpr const char* kMaxHostDownloadMB = "MaxHostDownloadMB";
inline constexpr const char* kMaxFormatFields = "MaxFormatFields";
// Megabytes an answer of the gateway may have while it arrives, per kind
// (screen and list answers; SQL results; IFS objects: help documents,
// attachments, the objects cache, service output; components; the file
// manager's own transfers, where 0 is no limit). Past it the transfer stops
// and nothing of it stays.
inline constexpr const char* kMaxScreenAnswerMB = "MaxScreenAnswerMB";
inline constexpr const char* kMaxSqlAnswerMB = "MaxSqlAnswerMB";
inline constexpr const char* kMaxIfsObjectMB = "MaxIfsObjectMB";
inline constexpr const char* kMaxComponentMB = "MaxComponentMB";
inline constexpr const char* kMaxFileManagerTransferMB = "MaxFileManagerTransferMB";
// Connections take the desktop's proxy (https_proxy, http_proxy, no_proxy);
// FALSE: no connection uses a proxy.
inline constexpr const char* kUseSystemProxy = "UseSystemProxy";
// The file name (without extension, compared in upper case) of the server
// image that object links show as the reserved placeholder; empty: none.
inline constexpr const char* kReservedImageName = "ReservedImageName";
// The software-notice dialog: the host's notice display file, its control
// and subfile record formats and their seven fields (IBM i names; the
// defaults are the demo's).
inline constexpr const char* kNoticeDisplayFile = "NoticeDisplayFile";
inline constexpr const char* kNoticeDisplayFileDefault = "DEMONEWS";
inline constexpr const char* kNoticeControlFormat = "NoticeControlFormat";
inline constexpr const char* kNoticeControlFormatDefault = "QVNEWSCTL";
inline constexpr const char* kNoticeSubfileFormat = "NoticeSubfileFormat";
inline constexpr const char* kNoticeSubfileFormatDefault = "QVNEWSSFL";
inline constexpr const char* kNoticeDateField = "NoticeDateField";
inline constexpr const char* kNoticeDateFieldDefault = "NWDATA";
inline constexpr const char* kNoticeReleaseField = "NoticeReleaseField";
inline constexpr const char* kNoticeReleaseFieldDefault = "NWREL";
inline constexpr const char* kNoticeSectorField = "NoticeSectorField";
inline constexpr const char* kNoticeSectorFieldDefault = "NWSETT";
inline constexpr const char* kNoticeSeenField = "NoticeSeenField";
inline constexpr const char* kNoticeSeenFieldDefault = "NWVISTO";
inline constexpr const char* kNoticeTextField = "NoticeTextField";
inline constexpr const char* kNoticeTextFieldDefault = "NWTESTO";
inline constexpr const char* kNoticeIdField = "NoticeIdField";
inline constexpr const char* kNoticeIdFieldDefault = "NWID";
inline constexpr const char* kNoticePartField = "NoticePartField";
inline constexpr const char* kNoticePartFieldDefault = "NWPART";
// The attachments dialog: the display file it stands for, the host's
// document-link programs and the library and names of their three tables
// (each an IBM i name; the defaults are the demo's).
inline constexpr const char* kAttachmentDisplayFile = "AttachmentDisplayFile";
inline constexpr const char* kAttachmentDisplayFileDefault = "DEMOATT";
inline constexpr const char* kAttachmentLibrary = "AttachmentLibrary";
inline constexpr const char* kAttachmentLibraryDefault = "QVDEMO";
inline constexpr const char* kAttachmentClassListProgram = "AttachmentClassListProgram";
inline constexpr const char* kAttachmentClassListProgramDefault = "QVATTCLS";
inline constexpr const char* kAttachmentRevisionProgram = "AttachmentRevisionProgram";
inline constexpr const char* kAttachmentRevisionProgramDefault = "QVATTREV";
inline constexpr const char* kAttachmentDataSourceProgram = "AttachmentDataSourceProgram";
inline constexpr const char* kAttachmentDataSourceProgramDefault = "QVATTDSP";
inline constexpr const char* kAttachmentAfterExchangeProgram = "AttachmentAfterExchangeProgram";
inline constexpr const char* kAttachmentAfterExchangeProgramDefault = "QVATTAFT";
inline constexpr const char* kAttachmentDeletionProgram = "AttachmentDeletionProgram";
inline constexpr const char* kAttachmentDeletionProgramDefault = "QVATTDEL";
// The host program that answers the stored versions of a document link.
inline constexpr const char* kAttachmentDetailsProgram = "AttachmentDetailsProgram";
inline constexpr const char* kAttachmentDetailsProgramDefault = "QVATTDTL";
inline constexpr const char* kAttachmentSecondDeletionProgram = "AttachmentSecondDeletionProgram";
inline constexpr const char* kAttachmentSecondDeletionProgramDefault = "QVATTDL2";
inline constexpr const char* kAttachmentClassTable = "AttachmentClassTable";
inline constexpr const char* kAttachmentClassTableDefault = "QVATTCLT";
inline constexpr const char* kAttachmentTemplateTable = "AttachmentTemplateTable";
inline constexpr const char* kAttachmentTemplateTableDefault = "QVATTTMP";
inline constexpr const char* kAttachmentDataSourceTable = "AttachmentDataSourceTable";
inline constexpr const char* kAttachmentDataSourceTableDefault = "QVATTDSF";
// The host's own document-link screens, whose subfiles offer no signing or
// document details: the first for its subfile QVT3SFL only, the second for
// every subfile.
// The library of the document links is the first of the job's library
// list whose name begins with these letters.
inline constexpr const char* kDocumentLinkLibraryPrefix = "DocumentLinkLibraryPrefix";
inline constexpr const char* kDocumentLinkLibraryPrefixDefault = "QVDEM";
inline constexpr const char* kDocumentLinkFirstFormat = "DocumentLinkFirstFormat";
inline constexpr const char* kDocumentLinkFirstFormatDefault = "QVT3";
inline constexpr const char* kDocumentLinkSecondFormat = "DocumentLinkSecondFormat";
inline constexpr const char* kDocumentLinkSecondFormatDefault = "QVT4";

// SezioneClientServer
inline constexpr const char* kHostname = "Hostname";
inline constexpr const char* kUsername = "Username";
inline constexpr const char* kJobname = "Jobname";
// The gateway's system user for requests made before sign-on. Its password
// lives only in the secret store, never in a hive.
inline constexpr const char* kSystemUser = "SystemUser";
inline constexpr const char* kSystemPassword = "SystemPassword";
inline constexpr const char* kSystemUserDefault = "VGOJORDI";
// The gateway the system password belongs to ("host:port"), whether plain
// HTTP to it was the user's choice, and the hex SHA-256 of the CA pinned for
// it (see host/xfSystemCredentials.h). Storing a password empties them.
inline constexpr const char* kSystemPasswordGateway = "SystemPasswordGateway";
inline constexpr const char* kSystemPasswordPlain = "SystemPasswordPlain";
inline constexpr const char* kSystemPasswordCa = "SystemPasswordCa";
// The SHA-256 fingerprints (hex; ";" between them) of the root certificates
// the gateway's RootCA folder may add to the client's; none by default.
inline constexpr const char* kTrustedRootFingerprints = "TrustedRootFingerprints";

// The application's own section
inline constexpr const char* kMainWindowPosX = "MainWindowPosX";
inline constexpr const char* kMainWindowPosY = "MainWindowPosY";
inline constexpr const char* kMainWindowSizeX = "MainWindowSizeX";
inline constexpr const char* kMainWindowSizeY = "MainWindowSizeY";
inline constexpr const char* kToolBar = "ToolBar";
inline constexpr const char* kMenuBar = "MenuBar";
inline constexpr const char* kFKeysBarPosition = "FKeysBarPosition";
inline constexpr const char* kOptionsBarPosition = "OptionsBarPosition";
inline constexpr const char* kServicesCommandsBarPosition = "ServicesCommandsBarPosition";
inline constexpr const char* kLastExecutedCall = "LastExecutedCall";
inline constexpr const char* kDirectoryInstallazione = "DirectoryInstallazione";
inline constexpr const char* kInstallDirectory = "InstallDirectory";
inline constexpr const char* kFileName = "FileName";
inline constexpr const char* kCurrentVersion = "CurrentVersion";
inline constexpr const char* kNomeFile = "NomeFile";
inline constexpr const char* kRegistryCopyCreated = "RegistryCopyCreated";

// Values beside the profile, under the application key of the user's hive.
inline constexpr const char* kWorkingDirCopied = "WorkingDirCopied";
inline constexpr const char* kObjectsCacheCopied = "ObjectsCacheCopied";
inline constexpr const char* kScrollFocusCellInView = "ScrollFocusCellInView";

enum class Kind { Flag, Integer, Number, Text };

// One key of the catalogue. `section` is null for the application's own
// section; `def` is the default as text (null: none).
struct Entry {
    const char* section;
    const char* key;
    Kind kind;
    const char* def;
    bool machine;
};

// Every fixed key (the keys formed at run time are left out).
const Entry* catalogue(int* count);
// The keys that live in the machine hive, whatever their section.
const QStringList& machineWideKeys();

} // namespace xfSettings
