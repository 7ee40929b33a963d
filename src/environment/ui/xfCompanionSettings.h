#pragma once

// Settings of the companion programs and of object execution (section
// "SezioneApplicazioni").
namespace xfCompanionSettings {
inline constexpr const char* kSection = "SezioneApplicazioni";
// Programs a host command (RunProgram, action queue codes 95 and 99) may
// start, separated by ";": a program's name or its full path. Empty by
// default: a host screen starts no program of the machine.
inline constexpr const char* kAllowedPrograms = "AllowedPrograms";
// Where a service answer's SAVEPATH file is saved (its base name only);
// empty: the desktop's downloads folder.
inline constexpr const char* kServiceSaveFolder = "ServiceSaveFolder";
// The host program of interactive SQL links ("sqli://").
inline constexpr const char* kQueryProgram = "QueryHostProgram";
inline constexpr const char* kQueryProgramDefault = "QVSQLI";
// The attachments' host program that shows a mail it keeps, and its
// library.
inline constexpr const char* kAttachmentMailProgram = "AttachmentMailProgram";
inline constexpr const char* kAttachmentMailProgramDefault = "QVATTMAIL";
// The name prefixes of the attachments' display files, separated by ";":
// links of their screens open in the object viewer.
inline constexpr const char* kAttachmentScreenPrefixes = "AttachmentScreenPrefixes";
inline constexpr const char* kAttachmentScreenPrefixesDefault = "DEMOATT;QVATT";
// The document viewer of document-database links; empty: nothing starts.
inline constexpr const char* kDocumentViewer = "DocumentViewer";
} // namespace xfCompanionSettings
