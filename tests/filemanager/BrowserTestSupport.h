#pragma once

// The fixture folder tree and the helpers the browser tests share.

#include "common/TestSupport.h"
#include "filemanager/CxfQBrowserDlg.h"
#include "filemanager/CxfQFileManagerEventHandler.h"
#include "filemanager/CxfQFilenameDlg.h"
#include "filemanager/CxfQListCtrl.h"
#include "filemanager/CxfQLocalBrowserDlg.h"
#include "filemanager/xfFilePicker.h"
#include "foundation/xfMessageBoxHook.h"
#include "host/ui/xfMessageBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardItemModel>
#include <QContextMenuEvent>
#include <QMenu>
#include <QStandardItem>
#include <QTest>

#include <gtest/gtest.h>

#include <clocale>
#include <ctime>
#include <functional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>

namespace qv::test {

// A folder tree of a user's files: three folders, files with and without
// extensions, every time fixed at 2 March 2026 10:20:30 UTC.
class BrowserFixtureTree
{
public:
    explicit BrowserFixtureTree(const QString& hint)
        : top(QDir(freshFolder(hint)).canonicalPath())
    {
    }

    QString at(const QString& relative) const { return top + QLatin1Char('/') + relative; }

    void makeFolder(const QString& relative) const
    {
        QDir().mkpath(at(relative));
        fixTime(at(relative));
    }
    void makeFile(const QString& relative, qint64 size) const
    {
        QDir().mkpath(QFileInfo(at(relative)).absolutePath());
        QFile file(at(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Big sizes are sparse: only the length matters.
        if (size <= 4096)
            file.write(QByteArray(int(size), 'x'));
        else
            ASSERT_TRUE(file.resize(size));
        file.close();
        fixTime(at(relative));
    }
    // The tree the browser tests look at.
    void makeStandard() const
    {
        makeFolder(QStringLiteral("docs"));
        makeFolder(QStringLiteral("pictures"));
        makeFolder(QStringLiteral("empty"));
        makeFile(QStringLiteral("docs/inside.txt"), 3);
        makeFile(QStringLiteral("a.TXT"), 10);
        makeFile(QStringLiteral("b.txt"), 1500);
        makeFile(QStringLiteral("notes"), 5);
        makeFile(QStringLiteral("readme"), 7);
        makeFile(QStringLiteral("report.pdf"), 2048);
        // Files made inside a folder touch its time: fixed again.
        fixTime(at(QStringLiteral("docs")));
        fixTime(top);
    }
    static void fixTime(const QString& path)
    {
        // 2 March 2026 10:20:30 UTC.
        const struct timespec times[2] = {{1772446830, 0}, {1772446830, 0}};
        ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW);
    }

    const QString top;
};

// The desktop's pickers answered by the test: each asks with its title
// (and filter) and gets the folder or file set here.
class TestPicker : public xfFilePicker
{
public:
    QString ChooseFolder(QWidget*, const QString& title) override
    {
        asked << title;
        return folder;
    }
    QString ChooseFile(QWidget*, const QString& title, const QString& filter) override
    {
        asked << title + QStringLiteral(" | ") + filter;
        return file;
    }
    QString folder;
    QString file;
    QStringList asked;
};

// Records every call of the event interface.
class RecordingHandler : public CxfQFileManagerEventHandler
{
public:
    int Connect(QString, QString, QString, int, int, const QString&) override { return 1; }
    void Disconnect() override {}
    void Upload(std::unique_ptr<CxfQFileManagerList>, const QString&) override {}
    void Download(std::unique_ptr<CxfQFileManagerList>, const QString&) override {}
    void OnItemActivated(CxfQFileManagerListItem* entry) override { activated << (entry ? entry->GetName() : QString()); }
    void OnContextMenu(std::unique_ptr<CxfQFileManagerList> selection) override
    {
        contextMenus << (selection ? selection->GetCount() : -1);
    }
    void OnDeleteKey(std::unique_ptr<CxfQFileManagerList> selection) override
    {
        deleteKeys << (selection ? selection->GetCount() : -1);
    }
    void OnColumnClick(int column) override { columns << column; }
    void OnRefresh() override { ++refreshes; }
    void OnFileDropped(const QString& path) override { dropped << path; }
    void OnItemSelected(CxfQFileManagerListItem* entry) override { selected << (entry ? entry->GetName() : QString()); }
    void CollectSelectedPaths(QStringList& paths) override { paths << QStringLiteral("/dragged"); }

    QStringList activated;
    QList<int> contextMenus;
    QList<int> deleteKeys;
    QList<int> columns;
    int refreshes = 0;
    QStringList dropped;
    QStringList selected;
};

// The local browser with its back end replaceable (a back end with files
// in edit, say).
class TestLocalBrowser : public CxfQLocalBrowserDlg
{
public:
    explicit TestLocalBrowser(QWidget* parent = nullptr, int chooser = 0)
        : CxfQLocalBrowserDlg(parent, chooser)
    {
    }
    using CxfQBrowserDlg::SetManager;
};

// A shown local browser of 600x400 (a window of its own) in `folder`.
inline void openBrowserIn(CxfQLocalBrowserDlg& browser, const QString& folder)
{
    browser.resize(600, 400);
    browser.Create(CxfQBrowserDlg::IDD, nullptr);
    browser.SetHomePath(folder);
    browser.ChangeDirectory(folder, 1);
    browser.show();
    browser.activateWindow();
}

// The row of the entry named `name`, -1 without one.
inline int rowOf(const CxfQListCtrl& list, const QString& name)
{
    for (int row = 0; row < list.GetItemCount(); ++row)
        if (list.GetItemText(row, 0) == name)
            return row;
    return -1;
}

// Names of the rows in list order.
inline QStringList rowNames(const CxfQListCtrl& list)
{
    QStringList names;
    for (int row = 0; row < list.GetItemCount(); ++row)
        names << list.GetItemText(row, 0);
    return names;
}


// Selects the rows named, then right-clicks the first of them (an empty
// area of the list without names).
inline void rightClickRows(CxfQBrowserDlg& browser, const QStringList& names)
{
    CxfQListCtrl* list = browser.FileList();
    list->CurrentView()->clearSelection();
    for (const QString& name : names)
        list->SetItemSelected(rowOf(*list, name), true);
    QWidget* port = list->CurrentView()->viewport();
    QPoint at(20, port->height() - 5);
    if (!names.isEmpty())
        at = list->CurrentView()->visualRect(list->Model()->index(rowOf(*list, names.first()), 0)).center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, port->mapToGlobal(at));
    QCoreApplication::sendEvent(port, &click);
}

// Chooses a menu command (0: none) and keeps what the menu showed.
class MenuChoice
{
public:
    explicit MenuChoice(int command = 0)
    {
        CxfQBrowserDlg::SetMenuTracker([this, command](QMenu& menu) {
            ++shown;
            items.clear();
            for (QAction* action : menu.actions()) {
                if (action->isSeparator())
                    items << QStringLiteral("-");
                else
                    items << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (grayed)"));
            }
            return command;
        });
    }
    ~MenuChoice() { CxfQBrowserDlg::SetMenuTracker({}); }
    int shown = 0;
    QStringList items;
};

// Rows of the details view: name, size text, time text and image index.
inline QString rowsOf(const QWidget* widget)
{
    const auto* list = qobject_cast<const CxfQListCtrl*>(widget);
    if (!list)
        return QString();
    QStringList lines;
    QStringList headings;
    for (int c = 0; c < 4; ++c)
        headings << list->Model()->headerData(c, Qt::Horizontal).toString();
    lines << QStringLiteral("columns: ") + headings.join(QStringLiteral(" | "));
    for (int row = 0; row < list->GetItemCount(); ++row) {
        lines << QStringLiteral("row %1: %2 | %3 | %4 | image %5")
                     .arg(row)
                     .arg(list->GetItemText(row, 0), list->GetItemText(row, 1), list->GetItemText(row, 2))
                     .arg(list->Model()->item(row, 0)->data(CxfQListCtrl::ImageRole).toInt());
    }
    return lines.join(QLatin1Char('\n'));
}

// Times shown in UTC and in the C locale's form while it lives.
class FixedTimeZone
{
public:
    FixedTimeZone()
        : m_oldTz(qgetenv("TZ"))
        , m_oldLocale(std::setlocale(LC_TIME, nullptr))
    {
        qputenv("TZ", "UTC");
        tzset();
        std::setlocale(LC_TIME, "C");
    }
    ~FixedTimeZone()
    {
        std::setlocale(LC_TIME, m_oldLocale.c_str());
        if (m_oldTz.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_oldTz);
        tzset();
    }
    FixedTimeZone(const FixedTimeZone&) = delete;
    FixedTimeZone& operator=(const FixedTimeZone&) = delete;

private:
    QByteArray m_oldTz;
    std::string m_oldLocale;
};

// The focused widget of the active window (where a keyboard types).
inline QWidget* typingTarget()
{
    QWidget* focus = QApplication::focusWidget();
    EXPECT_NE(focus, nullptr) << "no focused widget";
    return focus;
}

} // namespace qv::test
