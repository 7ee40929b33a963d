/*
 * Answers a field model's questions about its subfile by casting the format it is given to
 * xfSubfileModel and asking that model. A format that is no subfile model gets the base class's
 * answer to the field lookup, -1 as legend line and false for the title blanks, and setting its
 * legend line does nothing.
 */
#pragma once

#include "model/xfFieldServices.h"
#include "model/xfFieldModel.h"
#include "model/xfSubfileModel.h"

// The field models' subfile questions, answered by the subfile model.
class xfSubfileFieldServices : public xfFieldServices
{
public:
    xfBaseModel* FindSubfileRowField(xfFormatModel* subfile, int row, const QString& name) const override
    {
        if (auto* model = dynamic_cast<xfSubfileModel*>(subfile)) {
            if (row >= 0)
                if (xfFieldModel* f = model->FindRowField(row, name))
                    return f;
            // A negative row, or a row without that name, ends here with the format's own field,
            // which belongs to no row.
            return model->FindColumnCell(name);
        }
        return xfFieldServices::FindSubfileRowField(subfile, row, name);
    }
    int GetLegendFirstLine(const xfFormatModel* subfile) const override
    {
        const auto* model = dynamic_cast<const xfSubfileModel*>(subfile);
        return model ? model->GetLegendFirstLine() : -1;
    }
    void SetLegendFirstLine(xfFormatModel* subfile, int row) override
    {
        if (auto* model = dynamic_cast<xfSubfileModel*>(subfile))
            model->SetLegendFirstLine(row);
    }
    bool KeepsTitleBlanks(const xfFormatModel* subfile) const override
    {
        const auto* model = dynamic_cast<const xfSubfileModel*>(subfile);
        return model && model->m_keepTitleBlanks != 0;
    }
};
