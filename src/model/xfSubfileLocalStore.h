#pragma once

#include "model/xfInd99Model.h"

#include <QChar>
#include <QStringList>

#include <deque>

class xfSubfileModel;
class xfSubfileModelEx;

// The local store of a subfile in Pivora mode: the rows a page read brought
// in beyond the page the grid is to show. They wait here, in record-number
// order, until the user pages on, so that the next page needs no request.
// The store is kept beside the subfile model and goes whenever the model's
// rows are loaded again (a new answer, a reload, a new query) or the model
// goes, so it never hands out rows of another load.
class xfSubfileLocalStore
{
public:
    // The store of `subfile`; an empty one is made when it has none.
    static xfSubfileLocalStore& Of(const xfSubfileModel* subfile);
    // The store of `subfile`, or null while it has none.
    static xfSubfileLocalStore* Find(const xfSubfileModel* subfile);
    // The rows held for `subfile` are dropped.
    static void Forget(const xfSubfileModel* subfile);
    // The locally held row count of `subfile` (0 without a store).
    static int HeldRowCount(const xfSubfileModel* subfile);

    int GetCount() const { return int(m_rows.size()); }
    // Takes every record numbered above `lastShown` out of the subfile's
    // rows into the store, after the rows it already holds. Nothing is
    // taken while the rows show group folders or totals (their records
    // belong together). The subfile's rows received (SFLLASTRSNT) become
    // the highest record number left in it. Answers the rows taken.
    int Hold(xfSubfileModelEx& subfile, int lastShown);
    // Adds the next `count` held rows to the subfile: the rows must follow
    // on from the subfile's rows received without a gap; held rows the
    // subfile already has are dropped, and a store out of step with the
    // subfile is emptied. SFLLASTRSNT follows the rows added. Answers the
    // rows added (0: the page must be read from the gateway).
    int Release(xfSubfileModelEx& subfile, int count);
    void Clear() { m_rows.clear(); }

private:
    struct Row
    {
        int recordNumber = 0;
        QChar status;
        xfInd99Model indicators;
        QStringList names;
        QStringList values;
    };
    std::deque<Row> m_rows;
};
