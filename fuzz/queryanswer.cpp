// Query answer documents: any bytes read without fault three ways: without
// a format model (statement, diagnostics and totals only), building the
// query format itself, and into a dynamic SQL grid whose statement carries
// image, link and hidden columns. Whatever loads, every row holds one value
// for each column.
#include "FuzzSupport.h"

#include "common/TestSupport.h"
#include "model/xfFieldModel.h"
#include "model/xfFormatModel.h"
#include "queries/core/xfDynamicSQLModel.h"
#include "queries/core/xfQQueryFile.h"

#include <memory>

namespace {

void checkRows(xfSubfileModelEx* rows)
{
    if (!rows)
        return;
    const int columns = rows->GetFormatFieldCount();
    for (int r = 0; r < rows->GetAllRows().GetSize(); ++r)
        qv::fuzz::check(rows->GetAllRows().GetAt(r)->GetFieldCount() == columns, "a row holds every column");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString folder = qv::fuzz::scratchFolder(QStringLiteral("queryanswer"));
    const QString path = folder + QStringLiteral("/answer.xml");
    if (!qv::test::writeFile(path, qv::fuzz::bytes(data, size)))
        return 0;

    xfQQueryFile plain;
    const int parsed = plain.Load(path, nullptr, 0, QStringLiteral("RECORDS"));

    xfFormatModel built;
    xfQQueryFile building;
    qv::fuzz::check(building.Load(path, &built, 1, QStringLiteral("ROWS")) == parsed, "the same bytes parse the same");
    checkRows(dynamic_cast<xfSubfileModelEx*>(built.FindFormat(QStringLiteral("ROWS"))));

    xfFormatModel format;
    auto owner = std::make_unique<xfFieldModel>(QStringLiteral("SQL"), QLatin1Char('A'));
    owner->SetValue(QStringLiteral("SELECT * FROM T <?705=CODE(&CODE);706=NAME:&NAME;707=CITY;?>"), false);
    auto grid = std::make_unique<xfDynamicSQLModel>();
    grid->SetName(QStringLiteral("DSF_SQL"));
    grid->m_ownerField = owner.get();
    xfDynamicSQLModel* model = grid.get();
    format.AddFormat(grid.release());
    model->ParseQueryText();
    model->ResetForQuery();
    xfQQueryFile dynamic;
    qv::fuzz::check(dynamic.Load(path, &format, 0, QStringLiteral("DSF_SQL")) == parsed, "the grid parses the same");
    checkRows(model);
    model->BuildColumnLayout();
    return 0;
}
