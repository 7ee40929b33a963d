// The attachments dialog as a user works it: the class it shows is the class
// it uses, and every button that is enabled does its work or says why not.
#include "AttachmentsSimSupport.h"
#include "environment/xfSessionConfig.h"
#include "help/xfHlpTmplLst.h"

#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace qv::test;

namespace {

using D = xfAttachmentsDialog;

QString document(const QString& name, const QByteArray& bytes = QByteArrayLiteral("%PDF-1.4 demo\n"))
{
    const QString path = QDir(freshFolder(QStringLiteral("docs"))).filePath(name);
    writeFile(path, bytes);
    return path;
}

void press(D& d, int id)
{
    auto* b = qobject_cast<QPushButton*>(d.Control(id));
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->isEnabled()) << id;
    QTest::mouseClick(b, Qt::LeftButton);
}

void choose(D& d, int index)
{
    auto* c = qobject_cast<QComboBox*>(d.Control(D::IdClassCombo));
    c->setCurrentIndex(index);
    Q_EMIT c->activated(index);
}

TEST_F(AttachmentsSimTest, TheClassShownIsTheClassUsed)
{
    openDialog(1, [&](D& d) {
        ASSERT_NE(d.SelectedClass(), nullptr);
        EXPECT_EQ(d.SelectedClass()->m_XCLSDO, QStringLiteral("FA"));
        EXPECT_EQ(combo(d)->currentText(), QStringLiteral("Fatture"));
        EXPECT_EQ(edit(d, D::IdClassCode)->text(), QStringLiteral("FA"));
        auto* create = qobject_cast<QPushButton*>(d.Control(D::IdNew));
        EXPECT_TRUE(create->isEnabled());
        EXPECT_EQ(create->text(), QStringLiteral("&Nuovo"));
        // Saving needs no class chosen by hand.
        boxes.clear();
        services.exitChoice = xfExitOptionsDialog::IdSave;
        press(d, D::IdExit);
        EXPECT_FALSE(boxes.contains(QStringLiteral("Specificare la classe del documento.")));
    });
}

TEST_F(AttachmentsSimTest, EveryEnabledButtonWorksOrSaysWhy)
{
    services.openFile = document(QStringLiteral("ordine.pdf"));
    openDialog(1, [&](D& d) {
        typeInto(d, D::IdTitle, QStringLiteral("Ordine"));
        EXPECT_FALSE(d.Control(D::IdView)->isEnabled());
        press(d, D::IdBrowse);
        // A document taken can be looked at.
        EXPECT_TRUE(d.Control(D::IdView)->isEnabled());

        // Save as: a place that cannot be written says why, and nothing
        // asks about overwriting.
        boxes.clear();
        services.saveFile = QStringLiteral("/proc/qv-nowhere/copia.pdf");
        press(d, D::IdSaveAs);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes.first().startsWith(QStringLiteral("Impossibile scrivere il file /proc/qv-nowhere/copia.pdf:\n")))
            << boxes.first().toStdString();
        // A file that is there is asked about; Annulla keeps it.
        services.saveFile = document(QStringLiteral("copia.pdf"), "old");
        boxes.clear();
        press(d, D::IdSaveAs);
        EXPECT_EQ(boxes, QStringList{QStringLiteral("Il file esiste già: sovrascriverlo?")});
        EXPECT_EQ(readFile(services.saveFile), QByteArray("old"));

        // Firma on a class with signed copies, signing not set up: why.
        choose(d, 1);
        boxes.clear();
        xfCurrentSessionConfig().QVMEFI.clear();
        press(d, D::IdSign);
        EXPECT_EQ(boxes, QStringList{QStringLiteral(
                             "Impossibile firmare: la firma digitale non è configurata per questa sessione.")});
        EXPECT_EQ(services.pinAsked, 0);
    });
}

// The models of a class: OK and Enter choose the current one, Annulla none.
TEST(AttachmentTemplateList, OkAndEnterChooseAnnullaDoesNot)
{
    const QStringList models{QStringLiteral("/ARCH/MODELLI/FATTURA.DOT"), QStringLiteral("/ARCH/MODELLI/SOLLECITO.DOT")};
    for (const char* way : {"OK", "Enter", "Annulla"}) {
        SCOPED_TRACE(way);
        xfHlpTmplLst list;
        list.m_templates = models;
        list.show();
        list.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
        auto* items = list.findChild<QListWidget*>(QStringLiteral("ctl%1").arg(xfHlpTmplLst::IdList));
        ASSERT_EQ(items->count(), 2);
        items->setCurrentRow(1);
        const QString w = QLatin1String(way);
        if (w == QLatin1String("OK"))
            QTest::mouseClick(list.findChild<QPushButton*>(QStringLiteral("ctl1")), Qt::LeftButton);
        else if (w == QLatin1String("Enter"))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        else
            QTest::mouseClick(list.findChild<QPushButton*>(QStringLiteral("ctl2")), Qt::LeftButton);
        EXPECT_EQ(list.m_chosen, w == QLatin1String("Annulla") ? -1 : 1);
        EXPECT_FALSE(list.isVisible());
    }
}

} // namespace
