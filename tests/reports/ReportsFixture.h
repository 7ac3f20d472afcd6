#pragma once
// A fresh database with the awkward load, opened for reading as the reports open it.

#include "AwkwardLoad.h"
#include "ReadOnlyDatabase.h"
#include "TempDatabase.h"

#include <gtest/gtest.h>
#include <memory>

class ReportsFixture : public ::testing::Test {
protected:
    ReportsFixture() : load(db), database(std::make_unique<ReadOnlyDatabase>(db.path())) {}

    sqlite3* handle() const { return database->handle(); }

    TempDatabase db;
    AwkwardLoad load;
    std::unique_ptr<ReadOnlyDatabase> database;
};
