#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// One entry of a settings-bar list: a subfile field (or a grouping level of
// several fields, their names joined by "+") with the heading the bar shows.
struct xfSflSettingsInfo
{
    QString m_fieldName;
    QString m_heading;
    QString m_type;
    int m_enabled = 1;

    bool operator==(const xfSflSettingsInfo& o) const
    {
        return m_fieldName == o.m_fieldName && m_heading == o.m_heading && m_type == o.m_type;
    }
};
using xfSflSettingsInfoList = std::vector<xfSflSettingsInfo>;

// The five lists of the totals, one per function.
struct xfSflTotalsLists
{
    xfSflSettingsInfoList count, average, maximum, minimum, total;
};

// The settings text carries grouping (item 603), sort (602) and totals (607),
// each "<item>=R(" + ";"-terminated elements + ");". There is no escape: the
// separators are never part of a name.
QString xfBuildGroupingText(const xfSflSettingsInfoList& levels);
QString xfBuildSortText(const xfSflSettingsInfoList& fields);
QString xfBuildTotalsText(const xfSflTotalsLists& totals);

// The empty forms of the three items.
inline constexpr const char* kSflEmptyGrouping = "603=R();";
inline constexpr const char* kSflEmptySort = "602=R();";
inline constexpr const char* kSflEmptyTotals = "607=R();";
// The text that undoes a setting: no grouping, no totals.
inline constexpr const char* kSflResetText = "603=R();602();607=R()";

// Grouping, sort and totals together, in that order; empty when all three
// are empty (nothing worth saving).
QString xfBuildSavedSettingsText(const xfSflSettingsInfoList& grouping, const xfSflSettingsInfoList& sort,
                                 const xfSflTotalsLists& totals);

// The joined heading of a grouping level: " _+_ " when the bar merges two
// entries, "_+_" when a level comes from the subfile.
inline constexpr const char* kSflJoinedInBar = " _+_ ";
inline constexpr const char* kSflJoinedLoaded = "_+_";

// The sort list that follows a grouping: every level first, in order, then
// the old sort entries less those equal to a level (field name and heading)
// and, for a joined level no entry equalled, less the first entry of each
// of its fields.
xfSflSettingsInfoList xfSortAfterGrouping(const xfSflSettingsInfoList& grouping, const xfSflSettingsInfoList& sort);

// The entries of a list rebuilt from the texts the list editor shows: an
// entry of `entries` whose heading equals the text; a text holding "_+_"
// that none equals is a joined level whose fields are found by heading
// among `entries` (split at " _+_ "); other texts are dropped.
xfSflSettingsInfoList xfRebuildFromListTexts(const QStringList& texts, const xfSflSettingsInfoList& entries);

// The column headings dragged from a grid: "{" name ";" type ";" heading "}"
// back to back. Parsing stops at the first item that does not begin with
// "{" or is not closed.
xfSflSettingsInfoList xfParseDroppedHeadings(const QString& text);

// The text the grid builds for a drag of its column headings.
QString xfDroppedHeadingItem(const QString& fieldName, QChar type, const QString& heading);

// The settings document that stores one settings text on the host
// (QVDOC/QVHEAD/SETTINGS/SETTING/S), written to `path`; false when the file
// cannot be written.
bool xfWriteSettingsDocument(const QString& text, const QString& path);
