#include "filemanager/core/CxfQFileManagerList.h"

#include <algorithm>
#include <vector>

namespace {

int sign(qint64 v)
{
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

int compareNumbers(quint64 a, quint64 b)
{
    return a < b ? -1 : a > b ? 1 : 0;
}

int compareTexts(const QString& a, const QString& b)
{
    return sign(QString::compare(a, b, Qt::CaseInsensitive));
}

// The sort key of one entry, small so that the sort moves little: the
// order it gives is the descending order of Compare wherever Compare is
// consistent; where Compare's type rules are one-sided (a path item against
// a file of another type), the groups below decide, so that the order is
// always a strict weak ordering. Texts are kept beside the keys.
struct SortKey
{
    quint64 number = 0; // size or time (as an offset unsigned number)
    quint32 rank = 0;   // ".." first, then ".", then the type groups
    quint32 index = 0;  // of the entry (and of its text)
};

int groupOf(const QString& type, bool ascending)
{
    // Ascending: path items, then folders (and any other type), then files;
    // descending the other way round.
    int group = 1;
    if (type == QLatin1String("R"))
        group = 0;
    else if (type == QLatin1String("F"))
        group = 2;
    return ascending ? group : 2 - group;
}

} // namespace

CxfQFileManagerList::CxfQFileManagerList(int keepsPathItem, int ownsItems)
    : m_keepsPathItem(keepsPathItem ? 1 : 0)
    , m_ownsItems(ownsItems ? 1 : 0)
{
}

CxfQFileManagerList::~CxfQFileManagerList()
{
    if (m_ownsItems)
        qDeleteAll(m_items);
}

CxfQFileManagerListItem* CxfQFileManagerList::NewItem()
{
    auto* item = new CxfQFileManagerListItem;
    Add(item);
    return item;
}

void CxfQFileManagerList::Add(CxfQFileManagerListItem* item)
{
    if (!item)
        return;
    m_items.append(item);
    m_countsStale = true;
}

CxfQFileManagerListItem* CxfQFileManagerList::GetAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

void CxfQFileManagerList::RemoveAll()
{
    // Only items the list owns are deleted: a list that borrows its items
    // leaves them to their owner.
    if (m_ownsItems)
        qDeleteAll(m_items);
    m_items.clear();
    m_cursor = -1;
    m_fileCount = m_dirCount = 0;
    m_totalSize = 0;
    m_countsStale = true;
}

int CxfQFileManagerList::MoveNext()
{
    if (m_cursor < int(m_items.size()))
        ++m_cursor;
    return m_cursor < int(m_items.size()) ? 1 : 0;
}

CxfQFileManagerListItem* CxfQFileManagerList::GetCurrent() const
{
    return GetAt(m_cursor);
}

void CxfQFileManagerList::SetPathItem(const QString& path)
{
    m_path = path;
    if (!m_keepsPathItem)
        return;
    auto* item = new CxfQFileManagerListItem;
    item->SetName(path);
    item->SetType(QStringLiteral("R"));
    m_items.prepend(item);
    m_countsStale = true;
}

int CxfQFileManagerList::Compare(const CxfQFileManagerListItem& a, const CxfQFileManagerListItem& b, int column,
                                 int ascending)
{
    const QString& an = a.GetName();
    const QString& bn = b.GetName();
    if (an == QLatin1String(".."))
        return 1;
    if (an == QLatin1String(".") && bn == QLatin1String(".."))
        return -1;
    if (an == QLatin1String("."))
        return 1;
    const QString& at = a.GetType();
    const QString& bt = b.GetType();
    if (at == QLatin1String("D") && bt == QLatin1String("R"))
        return ascending ? -1 : 1;
    if (at == QLatin1String("D") && bt == QLatin1String("F"))
        return ascending ? 1 : -1;
    if (at == QLatin1String("F") && bt != QLatin1String("F"))
        return ascending ? -1 : 1;
    int r = 0;
    switch (column) {
    case 1:
        r = compareNumbers(a.GetSize(), b.GetSize());
        break;
    case 2:
        r = sign(a.GetTime() < b.GetTime() ? -1 : a.GetTime() > b.GetTime() ? 1 : 0);
        break;
    case 3:
        r = compareTexts(a.GetUser(), b.GetUser());
        break;
    case 99:
        r = compareTexts(a.GetFolder(), b.GetFolder());
        break;
    default:
        break;
    }
    if (r == 0)
        r = compareTexts(an, bn);
    return ascending ? -r : r;
}

void CxfQFileManagerList::Sort(int column)
{
    if (column != -1) {
        m_sortColumn = short(column);
        if (column == m_lastSortColumn)
            m_ascending = m_ascending ? 0 : 1;
        m_lastSortColumn = column;
    }
    const bool ascending = m_ascending != 0;
    const int by = m_sortColumn;

    const qsizetype count = m_items.size();
    std::vector<SortKey> keys(static_cast<size_t>(count));
    // The column's text, case-folded once: the name for the name column,
    // the user or the folder for theirs.
    const bool byText = by != 1 && by != 2;
    std::vector<QString> texts(byText ? size_t(count) : 0);
    for (qsizetype i = 0; i < count; ++i) {
        const CxfQFileManagerListItem* item = m_items.at(i);
        SortKey& k = keys[size_t(i)];
        k.index = quint32(i);
        const QString& name = item->GetName();
        const quint32 special = name == QLatin1String("..") ? 0 : name == QLatin1String(".") ? 1 : 2;
        k.rank = special * 4 + quint32(groupOf(item->GetType(), ascending));
        switch (by) {
        case 1:
            k.number = item->GetSize();
            break;
        case 2:
            // Offset so that times before 1970 order below later ones.
            k.number = quint64(item->GetTime()) ^ (quint64(1) << 63);
            break;
        case 3:
            texts[size_t(i)] = item->GetUser().toCaseFolded();
            break;
        case 99:
            texts[size_t(i)] = item->GetFolder().toCaseFolded();
            break;
        default:
            texts[size_t(i)] = name.toCaseFolded();
            break;
        }
    }
    const bool byName = by != 1 && by != 2 && by != 3 && by != 99;
    const QList<CxfQFileManagerListItem*>& items = m_items;
    // Ascending reads smallest first, descending largest first; names
    // decide between equal column values in the same direction, and the
    // list's order between equal names.
    std::sort(keys.begin(), keys.end(), [&](const SortKey& a, const SortKey& b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        int r = compareNumbers(a.number, b.number);
        if (r == 0 && byText)
            r = sign(texts[a.index].compare(texts[b.index]));
        if (r == 0 && !byName)
            r = compareTexts(items.at(a.index)->GetName(), items.at(b.index)->GetName());
        if (r == 0)
            return a.index < b.index;
        return ascending ? r < 0 : r > 0;
    });
    QList<CxfQFileManagerListItem*> sorted;
    sorted.reserve(count);
    for (const SortKey& k : keys)
        sorted.append(m_items.at(k.index));
    m_items = std::move(sorted);
}

void CxfQFileManagerList::CountItems()
{
    m_fileCount = m_dirCount = 0;
    m_totalSize = 0;
    for (const CxfQFileManagerListItem* item : std::as_const(m_items)) {
        const QString& type = item->GetType();
        if (type == QLatin1String("D")) {
            ++m_dirCount;
        } else if (type == QLatin1String("F") || type == QLatin1String("P")) {
            ++m_fileCount;
            m_totalSize += item->GetSize();
        }
    }
    m_countsStale = false;
}

int CxfQFileManagerList::GetFileCount()
{
    if (m_countsStale)
        CountItems();
    return m_fileCount;
}

int CxfQFileManagerList::GetDirCount()
{
    if (m_countsStale)
        CountItems();
    return m_dirCount;
}

quint64 CxfQFileManagerList::GetTotalSize()
{
    if (m_countsStale)
        CountItems();
    return m_totalSize;
}
