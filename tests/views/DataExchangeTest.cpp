// Data exchange and validation over a format's components, and the
// lookups that find a component by order value, name or model.
#include "ControllerTestSupport.h"

#include "common/UiTestForm.h"
#include "common/UiTestSupport.h"

#include <gtest/gtest.h>

using namespace qv::test;

namespace {

// A field component that answers exchanges and validation as told and
// counts them.
class ScriptedField : public xfFieldViewport
{
public:
    ScriptedField(int exchange, int validate)
        : m_exchange(exchange)
        , m_validate(validate)
    {
    }
    int DoDataExchange(int save) override
    {
        (save ? saves : loads)++;
        return m_exchange;
    }
    int ValidateInput() override
    {
        ++validations;
        return m_validate;
    }
    int saves = 0;
    int loads = 0;
    int validations = 0;

private:
    int m_exchange;
    int m_validate;
};

TEST(DataExchange, TheWalkStopsAtTheFirstComponentThatFails)
{
    xfFormatModel format;
    setUpScreenFormat(format, QStringLiteral("DSPF"));
    xfFormatViewport viewport;
    viewport.SetModel(&format);
    auto* first = new ScriptedField(1, 1);
    auto* second = new ScriptedField(0, 0);
    auto* third = new ScriptedField(1, 1);
    for (ScriptedField* f : {first, second, third}) {
        f->m_submitGuard = 1;
        viewport.AddComponent(f);
    }
    // Loading re-arms the guard of every field it reaches, the failing one
    // included; the walk ends there.
    EXPECT_EQ(viewport.DoDataExchange(0), 0);
    EXPECT_EQ(first->m_submitGuard, 0);
    EXPECT_EQ(second->m_submitGuard, 0);
    EXPECT_EQ(third->loads, 0);
    // A save that fails in the second leaves the third unsaved.
    EXPECT_EQ(viewport.DoDataExchange(1), 0);
    EXPECT_EQ(first->saves, 1);
    EXPECT_EQ(second->saves, 1);
    EXPECT_EQ(third->saves, 0);
    EXPECT_EQ(viewport.ValidateInput(), 0);
    EXPECT_EQ(third->validations, 0);
    // Without components, or without a model, everything is accepted.
    xfFormatViewport empty;
    EXPECT_EQ(empty.DoDataExchange(1), 1);
    EXPECT_EQ(empty.ValidateInput(), 1);
    viewport.SetModel(nullptr);
}

class ComponentLookupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host = std::make_unique<QWidget>();
        setUpScreenFormat(root, QStringLiteral("DSPF"));
        top = addInputField(root, QStringLiteral("TOP"), 2, 2, 5, 2);
        sub = addSubformat(root, QStringLiteral("SUB"), 5, 3);
        inner = addInputField(*sub, QStringLiteral("IN"), 2, 1, 5, 2);
        root.m_answerFormats = QStringList{QStringLiteral("SUB")};
        viewport = std::make_unique<xfFormatViewport>();
        viewport->Create(host.get(), nullptr);
        viewport->SetModel(&root);
        viewport->SetCellSize(7, 16);
        viewport->CreateComponents();
    }
    void TearDown() override
    {
        viewport.reset();
        host.reset();
    }

    xfFormatModel root;
    xfFieldModel* top = nullptr;
    xfFormatModel* sub = nullptr;
    xfFieldModel* inner = nullptr;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<xfFormatViewport> viewport;
};

TEST_F(ComponentLookupTest, AnOrderValueFindsANestedFieldOnlyWhileItAndItsSubformatAreShown)
{
    const int order = inner->GetRangeWord();
    xfBaseViewport* found = viewport->FindVisibleComponent(order);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetModel(), inner);
    EXPECT_EQ(viewport->FindVisibleComponent(top->GetRangeWord())->GetModel(), top);
    sub->SetDisplayed(0);
    EXPECT_EQ(viewport->FindVisibleComponent(order), nullptr);
    sub->SetDisplayed(1);
    inner->SetDisplayed(0);
    EXPECT_EQ(viewport->FindVisibleComponent(order), nullptr);
    inner->SetDisplayed(1);
    EXPECT_EQ(viewport->FindVisibleComponent(0), nullptr);
}

TEST_F(ComponentLookupTest, FormatNamesThatDifferInLetterCaseAreDifferentNames)
{
    EXPECT_NE(viewport->FindComponentByName(QStringLiteral("SUB")), nullptr);
    EXPECT_EQ(viewport->FindComponentByName(QStringLiteral("sub")), nullptr);
    xfBaseViewport* field = viewport->FindFieldComponent(QStringLiteral("SUB"), QStringLiteral("IN"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetModel(), inner);
    EXPECT_EQ(viewport->FindFieldComponent(QStringLiteral("Sub"), QStringLiteral("IN")), nullptr);
    // The starting viewport's own fields count whatever its name.
    EXPECT_NE(viewport->FindFieldComponent(QStringLiteral("ANY"), QStringLiteral("TOP")), nullptr);
    EXPECT_EQ(viewport->FindComponentByModel(inner), field);
}

} // namespace
