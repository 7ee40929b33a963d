/*
 * Turns a help library, class number and file name into IFS paths, and builds the field lists,
 * query and command file that go to the host and the help agent. Two layouts run through the path
 * code: one below a shared help root when there is one, the other in a folder named after the
 * encoded library. ClassFolder settles that choice, and most other paths grow from it. A refused
 * library or path comes back as an empty string, so a caller must test for that before adding to
 * the result. The last functions read host answers back, keeping "no answer" apart from "an answer
 * without a value".
 */
#include "help/core/xfHelpStorage.h"

#include "environment/xfGatewayNames.h"
#include "environment/xfXmlCmdLine.h"
#include "foundation/xfFileHelpers.h"
#include "host/xfQuovane400Response.h"
#include "host/xfXmlHelpers.h"
#include "model/xfDateUtils.h"
#include "model/xfFormatModel.h"
#include "model/xfSubfileModelEx.h"
#include "queries/core/xfQQueryFile.h"

#include <QFile>
#include <QStringList>

#include <memory>

// Each replaced character becomes two, so "A$B" gives "A_dB". The second one is lower case, which
// xfIsHelpLibraryName refuses in a plain name, so an encoded "_d" cannot be mistaken for one that
// was typed. "#" and "@" stay as they are.
QString EncodeNameChars(const QString& library)
{
    QString out = library;
    out.replace(QChar(u'$'), QLatin1String("_d"));
    out.replace(QChar(u'£'), QLatin1String("_p"));
    out.replace(QChar(u'§'), QLatin1String("_s"));
    out.replace(QChar(u'&'), QLatin1String("_a"));
    return out;
}

// Checks the plain name, before encoding: 1 to 10 characters, no leading digit, upper case only.
// "mylib" is refused, so callers must fold the case first.
bool xfIsHelpLibraryName(const QString& library)
{
    if (library.isEmpty() || library.size() > 10 || library.at(0).isDigit())
        return false;
    for (const QChar c : library) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'$' || u == u'#'
                        || u == u'@' || u == u'_' || u == u'.' || u == u'£' || u == u'§' || u == u'&';
        if (!ok)
            return false;
    }
    return true;
}

namespace {

// An encoded library fit for a folder name: what xfIsHelpLibraryName
// allows, once encoded (the encoding may make it longer than 10).
bool usableEncodedLibrary(const QString& library)
{
    // Ten plain characters encode to at most 20, so the limit of 40 leaves room to spare.
    if (library.isEmpty() || library.size() > 40 || library.at(0).isDigit())
        return false;
    // Lower case is allowed here because the encoding produces it, while "$", "£", "§" and "&" are
    // not, since encoding has replaced them. Without "/" a library cannot add a folder level.
    for (const QChar c : library) {
        const char16_t u = c.unicode();
        if (!((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'#'
              || u == u'@' || u == u'_' || u == u'.'))
            return false;
    }
    return true;
}

// A relative path from the host that stays below the folder it is put in.
bool staysBelow(const QString& path)
{
    // Whole segments are compared, so "a/../b" is refused but "a..b/c" passes. An empty path is
    // refused as well.
    const QStringList parts = path.split(QLatin1Char('/'));
    for (const QString& p : parts)
        if (p == QLatin1String(".."))
            return false;
    return !path.isEmpty();
}

// "/docs//" becomes "/docs", and a lone "/" becomes empty, so a following "/%2" does not double
// the slash.
QString stripTrailingSlashes(QString path)
{
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// xfNormalizeName changes its argument in place; taking a copy lets the result be used inside an
// expression.
QString normalised(QString text)
{
    xfNormalizeName(text);
    return text;
}

} // namespace

// Class 5 lies in "/HELP/5" with the root "HELP", else in "/QVHA_dB/5" for the encoded library
// "A_dB". The root is kept without its leading slash, which is added here. The library is checked
// only when it becomes part of the path.
QString xfHelpStorage::ClassFolder(long classNumber) const
{
    if (HasRoot())
        return QStringLiteral("/%1/%2").arg(m_root).arg(classNumber);
    if (!usableEncodedLibrary(m_library))
        return {};
    return QStringLiteral("/QVH%1/%2").arg(m_library).arg(classNumber);
}

// Needs an absolute class path; "/docs" with library LIB and class 5 gives "/docs/LIB/5" before
// normalising. The help root plays no part here.
QString xfHelpStorage::ClassPathFolder(const QString& classPath, long classNumber) const
{
    if (!classPath.startsWith(QLatin1Char('/')) || !usableEncodedLibrary(m_library) || !staysBelow(classPath))
        return {};
    return normalised(QStringLiteral("%1/%2/%3").arg(classPath, m_library).arg(classNumber));
}

// The trailing slash of the class path picks the layout: "/docs/" puts class 5 of LIB in
// "/docs/LIB/5", even when there is a help root, while anything else falls back to ClassFolder.
// The classFolder output is written only on success, so after an empty result it still holds its
// old value.
QString xfHelpStorage::NewDocumentPath(const QString& classPath, long classNumber, const QString& fileName,
                                       QString* classFolder) const
{
    // The name must be a single path segment, or the document would land outside its class folder.
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName == QLatin1String(".."))
        return {};
    QString folder;
    if (classPath.endsWith(QLatin1Char('/'))) {
        if (!usableEncodedLibrary(m_library) || !staysBelow(classPath))
            return {};
        folder = QStringLiteral("%1/%2/%3").arg(stripTrailingSlashes(classPath), m_library).arg(classNumber);
    } else {
        folder = ClassFolder(classNumber);
        if (folder.isEmpty())
            return {};
    }
    folder = normalised(folder);
    if (classFolder)
        *classFolder = folder;
    return normalised(folder + QLatin1Char('/') + fileName);
}

// Completes a stored relative path with the class folder; "A.DOC" becomes "/HELP/5/A.DOC" under
// the root "HELP". An absolute path comes back unchanged, but one with a ".." segment is refused
// either way.
QString xfHelpStorage::AbsolutePath(const QString& path, long classNumber) const
{
    if (!staysBelow(path))
        return {};
    if (path.startsWith(QLatin1Char('/')))
        return path;
    const QString folder = ClassFolder(classNumber);
    if (folder.isEmpty())
        return {};
    return folder + QLatin1Char('/') + path;
}

// Keeps only the file name and moves it below the root: "/QVHLIB/5/A.DOC" becomes "/HELP/5/A.DOC".
// Without a root the path is returned unchecked.
QString xfHelpStorage::RebaseOnRoot(const QString& path, long classNumber) const
{
    if (!HasRoot())
        return path;
    const QString name = xfHelpBaseName(path);
    if (name.isEmpty() || name == QLatin1String(".."))
        return {};
    return ClassFolder(classNumber) + QLatin1Char('/') + name;
}

// The counterpart of AbsolutePath: with a root only the file name is stored, because root and
// class number are enough to rebuild the folder. Without a root the full path is kept.
QString xfHelpStorage::StoredPath(const QString& workingPath) const
{
    if (!HasRoot())
        return workingPath;
    // With no slash lastIndexOf gives -1, so the cut starts at 0 and a bare name survives whole.
    return workingPath.mid(workingPath.lastIndexOf(QLatin1Char('/')) + 1);
}

QString xfHelpStorage::TemplateFolder(long classNumber) const
{
    const QString folder = ClassFolder(classNumber);
    return folder.isEmpty() ? QString() : folder + QLatin1String("/Templates");
}

// Gives "/HELP/EDIT/5" with a root and "/EQVHLIB/5" without. An empty class folder passes through
// xfInsertEditLetter unchanged, so a refused library still yields an empty result.
QString xfHelpStorage::EditFolder(long classNumber) const
{
    if (HasRoot())
        return QStringLiteral("/%1/EDIT/%2").arg(m_root).arg(classNumber);
    return xfInsertEditLetter(ClassFolder(classNumber));
}

// The result has no extension, matching the dotted entries of xfHelpMasterExtensions:
// "/HELP/5/A.HTM" gives "/HELP/EDIT/5/A", and without a root "/QVHLIB/5/A.HTM" gives
// "/EQVHLIB/5/A".
QString xfHelpStorage::EditMasterBase(const QString& documentPath, long classNumber) const
{
    const QString path = AbsolutePath(documentPath, classNumber);
    if (path.isEmpty())
        return {};
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    // A library name may contain a dot, so only a dot after the last slash counts as the start of
    // an extension.
    const QString withoutExtension = dot > slash ? path.left(dot) : path;
    if (HasRoot())
        return EditFolder(classNumber) + QLatin1Char('/') + withoutExtension.mid(slash + 1);
    return xfInsertEditLetter(withoutExtension);
}

const QStringList& xfHelpMasterExtensions()
{
    static const QStringList extensions{QStringLiteral(".DOC"), QStringLiteral(".XLS"), QStringLiteral(".PPS"),
                                        QStringLiteral(".PPT")};
    return extensions;
}

// Expects upper case without the dot: the comparison is case-sensitive, so "DOC" matches and "doc"
// does not.
bool xfIsHelpOfficeExtension(const QString& extension)
{
    return xfHelpMasterExtensions().contains(QLatin1Char('.') + extension);
}

// Puts the "E" in front of the first folder name, so "/QVHLIB/5" becomes "/EQVHLIB/5". A path that
// is relative or empty is left alone.
QString xfInsertEditLetter(const QString& path)
{
    if (!path.startsWith(QLatin1Char('/')))
        return path;
    return QLatin1String("/E") + path.mid(1);
}

namespace {

// A page's folder with its trailing "/" (empty for a bare name) and the
// page name without its extension.
QPair<QString, QString> folderAndPage(const QString& pagePath)
{
    // Only "/" separates folders here, so local paths must come with forward slashes. Without one,
    // slash is -1 and the folder part is empty.
    const int slash = pagePath.lastIndexOf(QLatin1Char('/'));
    QString page = pagePath.mid(slash + 1);
    const int dot = page.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        page.truncate(dot);
    return {pagePath.left(slash + 1), page};
}

} // namespace

// "/HELP/5/A.HTM" has its companion files in "/HELP/5/A_file". A bare page name is taken to lie in
// the IFS root.
QString xfHelpCompanionFolder(const QString& pagePath)
{
    const auto [folder, page] = folderAndPage(pagePath);
    return (folder.isEmpty() ? QStringLiteral("/") : folder) + page + QLatin1String("_file");
}

// Differs from the IFS variant for a bare name, which stays relative instead of moving to "/".
QString xfHelpLocalCompanionFolder(const QString& localPagePath)
{
    const auto [folder, page] = folderAndPage(localPagePath);
    return folder + page + QLatin1String("_file");
}

QString xfHelpBaseName(const QString& path)
{
    // The later of the two separators wins, so IFS and Windows paths both work; with neither, cut
    // is -1 and the whole text is the name.
    const int cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const QString name = path.mid(cut + 1);
    return name == QLatin1String(".") || name == QLatin1String("..") ? QString() : name;
}

// Builds a file name from the title's words: "how to print" gives "HowToPrint" if normalising
// leaves the title as it is. A title made up only of other characters gives an empty name, which
// the caller has to handle.
QString xfHelpNameFromTitle(const QString& title, const QString& pickedFileName)
{
    QString text = title;
    while (!text.isEmpty() && text.at(0).isSpace())
        text.remove(0, 1);
    // A blank title falls back on the picked file. Cutting at the first dash drops a version such
    // as xfHelpVersion adds: "guide-Id(20240102.0930).DOC" gives "GUIDE". Without a dash the
    // extension stays in the name.
    if (text.isEmpty()) {
        const QString base = xfHelpBaseName(pickedFileName);
        const int dash = base.indexOf(QLatin1Char('-'));
        return (dash >= 0 ? base.left(dash) : base).toUpper();
    }
    xfNormalizeName(text);
    QString name;
    bool upperNext = true; // the first character, and every one after a gap
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Only ASCII letters and digits are kept; anything else is dropped and acts as a word gap,
        // so "a/b" gives "AB".
        const bool keep = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
        if (!keep) {
            upperNext = true;
            continue;
        }
        name += upperNext ? c.toUpper() : c;
        upperNext = false;
    }
    return name;
}

// 2 January 2024, 09:30 gives "-Id(20240102.0930)". The stamp stops at minutes, so the same title
// and extension give the same file name twice within one minute.
QString xfHelpVersion(const QDateTime& when)
{
    return QStringLiteral("-Id(%1)").arg(when.toString(QStringLiteral("yyyyMMdd.HHmm")));
}

// Maps a template's extension to that of the document made from it; an extension not listed is
// only put in upper case.
QString xfHelpTemplateExtension(const QString& templateExtension)
{
    const QString ext = templateExtension.toUpper();
    if (ext == QLatin1String("DOT"))
        return QStringLiteral("DOC");
    if (ext == QLatin1String("XLT"))
        return QStringLiteral("XLS");
    if (ext == QLatin1String("POT") || ext == QLatin1String("PPT"))
        return QStringLiteral("PPT");
    return ext;
}

QString xfHelpFileName(const QString& name, const QDateTime& when, const QString& extension)
{
    return name + xfHelpVersion(when) + QLatin1Char('.') + extension.toUpper();
}

// Only mode 3 deletes; any other mode saves. Both actions send the same fields.
xfHelpFields xfHelpRecordRequest(int mode, const QString& plainLibrary, const QString& key,
                                 const QString& storedPath, long classNumber, const QString& title, bool standard)
{
    return {
        {QStringLiteral("ACTION"), mode == 3 ? QStringLiteral("QVHDCDEL") : QStringLiteral("QVHDCSAVE")},
        {QStringLiteral("DSPFLIB"), plainLibrary},
        {QStringLiteral("XKEYUN"), key},
        {QStringLiteral("XPATHD"), storedPath},
        {QStringLiteral("XHLPCL"), QString::number(classNumber)},
        {QStringLiteral("XTITLE"), title},
        {QStringLiteral("STDHLP"), standard ? QStringLiteral("Y") : QStringLiteral("N")},
    };
}

// Compares without regard to case or surrounding blanks. The language is emptied but its selected
// flag stays, so xfHelpLinkRequest still sends XFLANG, with an empty value.
void xfClearSystemLanguage(xfCustomKeys& keys)
{
    if (keys.m_language.trimmed().compare(QLatin1String("*SYSVAL"), Qt::CaseInsensitive) == 0)
        keys.m_language.clear();
}

xfHelpFields xfHelpLinkRequest(int mode, const xfCustomKeys& keysIn, const QString& plainLibrary,
                               long classNumber, long sequence, const QString& key, const QString& title,
                               bool hostLink)
{
    // Works on a copy, so that clearing the language does not reach the caller's keys.
    xfCustomKeys keys;
    keys.CopyFrom(keysIn);
    xfClearSystemLanguage(keys);
    const bool standard = keys.m_standard != 0;
    QString action;
    if (mode == 3)
        action = standard ? QStringLiteral("QVDELATR") : QStringLiteral("QVDELCATR");
    else
        action = standard ? QStringLiteral("QVWRTATR") : QStringLiteral("QVWRTCATR");
    xfHelpFields fields{{QStringLiteral("ACTION"), action}};
    // A link that is not standard can be narrowed by information system, language, group and user;
    // a standard one only by language.
    if (!standard) {
        if (keys.m_informationSystemSelected)
            fields.append({QStringLiteral("XFCOMP"), keys.m_informationSystem});
        if (keys.m_languageSelected)
            fields.append({QStringLiteral("XFLANG"), keys.m_language});
        if (keys.m_groupSelected)
            fields.append({QStringLiteral("XFGRP"), keys.m_group});
        if (keys.m_userSelected)
            fields.append({QStringLiteral("XFUSER"), keys.m_user});
    } else if (keys.m_languageSelected) {
        fields.append({QStringLiteral("XFLANG"), keys.m_language});
    }
    fields.append({QStringLiteral("DSPFLIB"), plainLibrary});
    if (keys.m_displayFileSelected)
        fields.append({QStringLiteral("XDSPFN"), keys.m_displayFile});
    if (keys.m_recordFormatSelected)
        fields.append({QStringLiteral("XFFMTN"), keys.m_recordFormat});
    if (keys.m_fieldSelected)
        fields.append({QStringLiteral("XFFLDN"), keys.m_field});
    // A menu function travels in the same field name as a screen field; the leading "+" marks it,
    // except in host-link mode.
    if (keys.m_menuFunctionSelected)
        fields.append({QStringLiteral("XFFLDN"), hostLink ? keys.m_menuFunction : QLatin1Char('+') + keys.m_menuFunction});
    fields.append({QStringLiteral("XFATYP"), QString::number(classNumber)});
    fields.append({QStringLiteral("XFSEQA"), QString::number(sequence)});
    // xfResidualLinkQuery searches for this exact "key::title" text, so both places must build it
    // the same way.
    fields.append({QStringLiteral("XFRULE"), key + QLatin1String("::") + title});
    return fields;
}

// Empty when the request could not be built. Only the length reported by the builder is returned,
// not the whole buffer.
QByteArray xfHelpRequestDocument(const xfHelpFields& fields)
{
    xfQuovane400Request request;
    QByteArray buffer;
    int length = 0;
    if (request.BuildHeadRequest(buffer, length, fields) <= 0)
        return {};
    return buffer.left(length);
}

QString xfResidualLinkQuery(const QString& plainLibrary, bool standard, const QString& key, const QString& title)
{
    // The library goes into the statement as an unquoted name, so it must pass the name check
    // first; key and title go in as literal text.
    if (!xfIsValidIbmiName(plainLibrary))
        return {};
    // One arg call with three strings fills the places in a single pass, so a "%1" inside a title
    // is not replaced in turn.
    return QStringLiteral("SELECT XFSEQA FROM %1/%2 WHERE XFRULE = '%3'")
        .arg(plainLibrary, standard ? QStringLiteral("QVATR") : QStringLiteral("QVATRC"),
             xfQuoteLiteralText(key + QLatin1String("::") + title));
}

xfHelpFields xfHelpAgentArguments(const xfHelpAgentInput& in)
{
    xfHelpFields args{{QStringLiteral("HOST"), in.m_host}, {QStringLiteral("USR"), in.m_user}, {QStringLiteral("PWD"), in.m_password}};
    // m_namesAlways sends the display file, format and field even when they are empty; otherwise
    // an empty one is left out.
    if (!in.m_displayFile.isEmpty() || in.m_namesAlways)
        args.append({QStringLiteral("DSPFN"), in.m_displayFile});
    args.append({QStringLiteral("DSPFL"), in.m_displayFileLibrary});
    if (!in.m_format.isEmpty() || in.m_namesAlways)
        args.append({QStringLiteral("FMTN"), in.m_format});
    // The field goes out with its format in front: format "FMT1" and field "CUST" give "FMT1CUST".
    if (!in.m_field.isEmpty() || in.m_namesAlways)
        args.append({QStringLiteral("FLDN"), in.m_format + in.m_field});
    args.append({QStringLiteral("APP"), in.m_application});
    args.append({QStringLiteral("SES"), in.m_sessionId});
    if (!in.m_root.isEmpty())
        args.append({QStringLiteral("HPTH"), in.m_root});
    QString path = in.m_documentPath;
    // A path stored by name alone is completed here: "A.DOC" in class 5 under the root "HELP"
    // becomes "/HELP/5/A.DOC". Without a root it is sent as it is.
    if (!path.startsWith(QLatin1Char('/')) && !in.m_root.isEmpty())
        path = QStringLiteral("/%1/%2/%3").arg(in.m_root).arg(in.m_class).arg(path);
    args.append({QStringLiteral("PATH"), path});
    args.append({QStringLiteral("KEYUN"), in.m_key});
    if (in.m_ssl)
        args.append({QStringLiteral("SSL"), QStringLiteral("Y")});
    if (in.m_hasFormat) {
        args.append({QStringLiteral("DSPFT"), in.m_dspft});
        args.append({QStringLiteral("CCSID"), QString::number(in.m_ccsid)});
    }
    args.append({QStringLiteral("LANGID"), in.m_language});
    return args;
}

// Returns the path of the written file, which is then the caller's to hand on or remove, or an
// empty string with no file left behind.
QString xfWriteHelpAgentFile(const xfHelpFields& arguments)
{
    QString path;
    xfGetTempFileName(path, QStringLiteral("@XF"));
    if (path.isEmpty())
        return {};
    xfXmlCmdLine line;
    for (const auto& a : arguments)
        line.AddArgumentA(a.first.toLatin1().constData(), a.second);
    // The privacy check runs after the save, on the written file. Either failure removes it,
    // because the arguments can include the password.
    if (!line.SaveToFile(path) || !xfIsPrivateCommandFile(path)) {
        QFile::remove(path);
        return {};
    }
    return path;
}

// Returns -1 when the answer cannot be loaded, carries an SQL message or has no RECORDS subfile,
// so that 0 means a query that ran and found nothing.
int xfHelpQueryRowCount(const QString& answerFile)
{
    // Declared before the answer that is loaded into it, so it is destroyed after it.
    xfFormatModel scratch;
    xfQQueryFile answer;
    if (!answer.Load(answerFile, &scratch, 1, QStringLiteral("RECORDS")) || !answer.m_sqlCpf.trimmed().isEmpty())
        return -1;
    auto* rows = dynamic_cast<xfSubfileModelEx*>(scratch.FindFormatByName(QStringLiteral("RECORDS")));
    return rows ? rows->GetAllRows().GetSize() : -1;
}

// True means that the host answered, not that it accepted the save. The key changes only when a
// save may proceed and the result is not blank; otherwise it keeps the caller's value.
bool xfHelpRecordAnswer(const QByteArray& answer, bool save, QString& key)
{
    xfQuovane400Response response;
    const int action = response.DecodeHostResponseBuffer(answer.constData(), answer.size());
    if (action <= 0)
        return false;
    const QString result = response.m_commandResult.trimmed();
    if (action == xfActionProceed && save && !result.isEmpty())
        key = result;
    return true;
}

// "42 " sets the sequence to 42. A result that is not a number leaves it untouched and still
// returns true, since the host did answer.
bool xfHelpLinkAnswer(const QByteArray& answer, long& sequence)
{
    xfQuovane400Response response;
    if (response.DecodeHostResponseBuffer(answer.constData(), answer.size()) <= 0)
        return false;
    bool ok = false;
    const long value = response.m_commandResult.trimmed().toLong(&ok);
    if (ok)
        sequence = value;
    return true;
}
