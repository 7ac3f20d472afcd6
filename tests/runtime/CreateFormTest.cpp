// Making forms and data modules: the two phases, binding by name, the main form, loading errors,
// failures and the end, each step checked in the order the probes logged it.

#include "ProbeFixture.h"

using Failure = ProbePlan::Failure;

namespace {

// The program's own order: a main window naming the module's components before the module
// exists, the module, then a window made after both.
void makeAll(TApplication& app)
{
    TProbeForm::references = {QStringLiteral("ProbeModule.DS"), QStringLiteral("Never.DS")};
    app.CreateForm(ProbeMain, QStringLiteral("ProbeMain"));
    TProbeForm::references = {QStringLiteral("ProbeModule.Conn")};
    app.CreateForm(ProbeModule, QStringLiteral("ProbeModule"));
    app.CreateForm(ProbeOwned, QStringLiteral("ProbeOwned"));
}

} // namespace

using CreateFormTest = ProbeFixture;

TEST_F(CreateFormTest, PendingReferencesCompleteAfterReadingAndBeforeLoading)
{
    makeAll(*app);

    // "read X" without a remark: the variable was already set when the stored form was read.
    // The module's references from the main window are bound before any of its components is
    // loaded; the later window's reference is bound at once, while its stored form is read.
    const QStringList expected = {
        "read ProbeMain",
        "loaded ProbeMain.Control",
        "read ProbeModule",
        "bind ProbeMain.Control to ProbeModule.DS",
        "loaded ProbeModule",
        "loaded ProbeModule.Conn",
        "loaded ProbeModule.DS",
        "read ProbeOwned",
        "bind ProbeOwned.Control to ProbeModule.Conn",
        "loaded ProbeOwned.Control",
    };
    EXPECT_EQ(probeLog(), expected);
    EXPECT_EQ(ProbeMain->control->boundTo, ProbeModule->findComponent(QStringLiteral("DS")));
    EXPECT_EQ(ProbeOwned->control->boundTo, ProbeModule->findComponent(QStringLiteral("Conn")));
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(CreateFormTest, ReferenceToAnObjectNeverMadeStaysPending)
{
    makeAll(*app);
    bool bound = false;
    app->bindByName(QStringLiteral("Never.DS"), [&bound](TComponent*) { bound = true; });
    // A name of a made object with no such component never completes either.
    app->bindByName(QStringLiteral("ProbeModule.Missing"), [&bound](TComponent*) { bound = true; });
    EXPECT_FALSE(bound);
    EXPECT_FALSE(probeLog().contains("bind ProbeMain.Control to Never.DS"));
}

TEST_F(CreateFormTest, FirstFormIsTheMainFormAndLaterFormsAreItsOwnWindows)
{
    makeAll(*app);
    EXPECT_EQ(app->MainForm(), ProbeMain);
    EXPECT_EQ(ProbeMain->parentWidget(), nullptr);
    EXPECT_EQ(ProbeOwned->parentWidget(), ProbeMain);
    EXPECT_TRUE(ProbeOwned->isWindow());
    EXPECT_FALSE(ProbeOwned->isVisible());
    EXPECT_EQ(ProbeOwned->objectName(), QStringLiteral("ProbeOwned"));
}

TEST_F(CreateFormTest, WithoutMainFormOnTaskBarLaterFormsStandAlone)
{
    app->MainFormOnTaskBar = false;
    makeAll(*app);
    EXPECT_EQ(app->MainForm(), ProbeMain);
    EXPECT_EQ(ProbeOwned->parentWidget(), nullptr);
}

TEST_F(CreateFormTest, DataModuleMadeFirstIsNeverTheMainForm)
{
    app->CreateForm(ProbeModule, QStringLiteral("ProbeModule"));
    EXPECT_EQ(app->MainForm(), nullptr);
    TProbeForm::references = {QStringLiteral("ProbeModule.DS")};
    app->CreateForm(ProbeMain, QStringLiteral("ProbeMain"));
    EXPECT_EQ(app->MainForm(), ProbeMain);
    // The module exists already: the reference is bound while the form's stored form is read.
    EXPECT_EQ(probeLog().mid(4),
              QStringList({"read ProbeMain", "bind ProbeMain.Control to ProbeModule.DS",
                           "loaded ProbeMain.Control"}));
}

TEST_F(CreateFormTest, LoadingErrorsAreShownInOrderAndLoadingGoesOn)
{
    // As at a start without a database: the connection and each query fail in turn.
    TProbeModule::plan = {
        {QStringLiteral("Conn"), Failure::Exception, QStringLiteral("unable to open db.mdb")},
        {QStringLiteral("Tarvelo"), Failure::Exception, QStringLiteral("Connection failed!")},
        {QStringLiteral("Quiet"), Failure::Abort},
        {QStringLiteral("DS")},
    };
    app->CreateForm(ProbeModule, QStringLiteral("ProbeModule"));

    EXPECT_NE(ProbeModule, nullptr);
    const QStringList expected = {
        "read ProbeModule",           "loaded ProbeModule",         "loaded ProbeModule.Conn",
        "box unable to open db.mdb.", "loaded ProbeModule.Tarvelo", "box Connection failed!",
        "loaded ProbeModule.Quiet",   "loaded ProbeModule.DS",
    };
    EXPECT_EQ(probeLog(), expected);
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    for (const RecordingDialogs::Box& box : dialogs.boxes) {
        EXPECT_EQ(box.kind, RecordingDialogs::Kind::Error);
        EXPECT_EQ(box.caption, app->Title());
    }
}

struct FailedMaking {
    const char* what;
    bool failRead;
    std::vector<ProbePlan> plan;
    QStringList log;
};

void PrintTo(const FailedMaking& param, std::ostream* out)
{
    *out << param.what;
}

class FailedMakingTest : public ProbeFixture, public ::testing::WithParamInterface<FailedMaking> {};

TEST_P(FailedMakingTest, EmptiesTheVariableDestroysTheObjectAndRethrows)
{
    TProbeModule::failRead = GetParam().failRead;
    TProbeModule::plan = GetParam().plan;
    EXPECT_ANY_THROW(app->CreateForm(ProbeModule, QStringLiteral("ProbeModule")));
    EXPECT_EQ(ProbeModule, nullptr);
    EXPECT_EQ(probeLog(), GetParam().log);
    EXPECT_TRUE(dialogs.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Steps, FailedMakingTest,
    ::testing::Values(FailedMaking{"StoredFormUnreadable",
                                   true,
                                   {{QStringLiteral("Conn")}},
                                   {"read ProbeModule", "destroy ProbeModule"}},
                      // Only an Exception is a loading error; anything else fails the making.
                      FailedMaking{"LoadedThrowsStdException",
                                   false,
                                   {{QStringLiteral("Conn"), Failure::StdException,
                                     QStringLiteral("broken")},
                                    {QStringLiteral("DS")}},
                                   {"read ProbeModule", "loaded ProbeModule",
                                    "loaded ProbeModule.Conn", "destroy ProbeModule"}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(CreateFormTest, FailedFormLeavesNoPendingReferenceAndIsNotTheMainForm)
{
    TProbeForm::references = {QStringLiteral("ProbeModule.DS")};
    TProbeForm::failRead = true;
    EXPECT_ANY_THROW(app->CreateForm(ProbeMain, QStringLiteral("ProbeMain")));
    EXPECT_EQ(ProbeMain, nullptr);
    EXPECT_EQ(app->MainForm(), nullptr);

    TProbeForm::references.clear();
    TProbeForm::failRead = false;
    app->CreateForm(ProbeOwned, QStringLiteral("ProbeOwned"));
    EXPECT_EQ(app->MainForm(), ProbeOwned);
    // The destroyed form's reference must not be completed (its control is gone).
    app->CreateForm(ProbeModule, QStringLiteral("ProbeModule"));
    EXPECT_FALSE(probeLog().contains("bind ProbeMain.Control to ProbeModule.DS"));
}

TEST_F(CreateFormTest, ObjectsAreDestroyedInReverseOrderOfMaking)
{
    makeAll(*app);
    probeLog().clear();
    app.reset();
    EXPECT_EQ(probeLog(),
              QStringList({"destroy ProbeOwned", "destroy ProbeModule", "destroy ProbeMain"}));
    EXPECT_EQ(Application, nullptr);
}
