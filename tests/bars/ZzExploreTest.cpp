/*
 * Prints the customer list grid's format tree to standard output for a person to read, and makes
 * no expectations of its own. The test takes the root format from the fixture's job, prints two of
 * its header names, then hands it to a recursive dumper that walks keys, members and command
 * fields. The model's option lists come last.
 */
#include "subfile/SubfileGridDemoSupport.h"
#include "model/xfFieldModel.h"
#include <cstdio>
using namespace qv::test;
namespace {
void dumpFormat(xfFormatModel* f, int depth)
{
    // The "%*s" with an empty string pads by depth * 2 columns, so depth 2 indents by four.
    // inAnswer is -1 for a format without a parent.
    printf("%*sFMT %s type=%d hidden=%d win=%d inAnswer=%d keys=%d\n", depth * 2, "", qPrintable(f->m_Name), int(f->m_Type),
           int(f->IsHidden()), f->m_isWindow, int(f->GetParentFormat() ? f->GetParentFormat()->IsFormatInAnswer(f->m_Name) : -1), int(f->GetKeyAttributes().size()));
    for (auto& k : f->GetKeyAttributes())
        printf("%*s  KEY %d mod=%d cond=[%s] list=[%s] icon=[%s]\n", depth * 2, "", k->m_id, k->m_modifiers, qPrintable(k->m_condition), qPrintable(k->m_keyList), qPrintable(k->m_iconPath));
    for (xfBaseModel* m : f->GetMembers()) {
        // Formats are tried first, and continue keeps a printed one from the field test below. A
        // member of neither type prints nothing.
        if (auto* sub = dynamic_cast<xfFormatModel*>(m)) { dumpFormat(sub, depth + 1); continue; }
        if (auto* fld = dynamic_cast<xfFieldModel*>(m))
            printf("%*s  FLD %s ct=%d hidden=%d val=[%s]\n", depth * 2, "", qPrintable(fld->m_Name), fld->GetControlType(), int(fld->Def().m_Hidden), qPrintable(fld->GetValueText()));
    }
    for (xfBaseModel* m : f->GetCommandFields())
        if (auto* fld = dynamic_cast<xfFieldModel*>(m))
            printf("%*s  CMD %s ct=%d hidden=%d val=[%s]\n", depth * 2, "", qPrintable(fld->m_Name), fld->GetControlType(), int(fld->Def().m_Hidden), qPrintable(fld->GetValueText()));
}
TEST_F(CustomerListGridTest, ZzExplore)
{
    xfFormatModel* root = job->GetRootFormat();
    printf("master=[%s] window=%p lib=[%s]\n", qPrintable(root->m_header[xfFormatModel::MasterFormatName]), (void*)job->GetWindowFormat(), qPrintable(root->m_header[xfFormatModel::DisplayFileLibrary]));
    dumpFormat(root, 0);
    printf("optCodes=[%s] items=[%s] optField=[%s] allowed\n", qPrintable(model->m_optionCodes.join('|')), qPrintable(model->m_optionItems.join('|')), qPrintable(model->m_optionFieldName));
}
}
