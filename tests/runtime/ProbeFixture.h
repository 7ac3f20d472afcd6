#pragma once
// A fresh application object per test on the test program's Qt application, the probes reset,
// and every box recorded (and written to the probe log, so a test sees where it came up).

#include "Probes.h"
#include "RecordingDialogs.h"
#include "TApplication.h"

#include <gtest/gtest.h>
#include <memory>

class LoggingDialogs : public RecordingDialogs {
public:
    void error(const QString& caption, const QString& text) override
    {
        probeLog() << QStringLiteral("box %1").arg(text);
        RecordingDialogs::error(caption, text);
    }
};

class ProbeFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        probeLog().clear();
        ProbeMain = nullptr;
        ProbeModule = nullptr;
        ProbeOwned = nullptr;
        TProbeForm::references.clear();
        TProbeForm::failRead = false;
        TProbeModule::plan = {{QStringLiteral("Conn")}, {QStringLiteral("DS")}};
        TProbeModule::failRead = false;
        app = std::make_unique<TApplication>(m_argc, nullptr);
        app->MainFormOnTaskBar = true;
    }

    void TearDown() override { app.reset(); }

    LoggingDialogs dialogs;
    std::unique_ptr<TApplication> app;

private:
    int m_argc = 0;
};
