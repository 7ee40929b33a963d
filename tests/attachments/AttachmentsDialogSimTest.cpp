// The attachments dialog on the demo's customer list: how it opens, what it
// shows, and how it answers the host.
#include "AttachmentsSimSupport.h"

#include "model/xfFieldModel.h"

#include <QCheckBox>
#include <QImage>
#include <QTest>

using namespace qv::test;

namespace {

using D = xfAttachmentsDialog;

TEST_F(AttachmentsSimTest, OptionSevenOpensTheDialogAndDiscardBringsTheListBack)
{
    openDialog(1, [&](D& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Quovane400 - Gestione Allegati : AGGIUNTA"));
        EXPECT_EQ(d.Kind(), xfAttachmentRules::KindAdd);
        ASSERT_NE(combo(d), nullptr);
        QStringList classes;
        for (int i = 0; i < combo(d)->count(); ++i)
            classes << combo(d)->itemText(i);
        EXPECT_EQ(classes, (QStringList{QStringLiteral("Fatture"), QStringLiteral("Contratti"),
                                        QStringLiteral("Corrispondenza"), QStringLiteral("Preventivi")}));
        if (qEnvironmentVariableIsSet("QV_GRAB"))
            d.grab().save(QStringLiteral("/tmp/attachments_dialog_add.png"));
        EXPECT_TRUE(compareWithGolden(QStringLiteral("attachments_dialog_add"), dumpWidgetTree(&d)));
        services.exitChoice = xfExitOptionsDialog::IdCancelExit;
        const int before = logSize();
        d.OnCancel();
        EXPECT_FALSE(d.Ended());
        EXPECT_EQ(logSize(), before);
    });
    const QStringList log = requests();
    EXPECT_EQ(matching(log, QStringLiteral("PROCEED K")), QStringList{QStringLiteral("PROCEED K05=1")});
    EXPECT_TRUE(root()->FindFormatByName(QStringLiteral("QVCUSTSFL")) != nullptr);
    EXPECT_EQ(root()->m_header[xfFormatModel::DisplayFileName], QStringLiteral("CUSTLIST"));
}

} // namespace
