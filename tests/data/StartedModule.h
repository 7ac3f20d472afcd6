#pragma once
// The data module made as at start-up in the working folder: its stored form read, then each
// component loaded in stored order, a loading error shown and loading going on. DataModule2
// names it.

#include "EngineChoice.h"
#include "ErrorDisplay.h"
#include "Unit2.h"

#include <QDir>
#include <memory>

inline std::unique_ptr<TDataModule2> startDataModule()
{
    TADOConnection::setEngineOpener(EngineChoice::inFolder(QDir::currentPath()));
    auto module = std::make_unique<TDataModule2>();
    DataModule2 = module.get();
    module->readStoredForm();
    for (TComponent* component : module->components()) {
        try {
            component->loaded();
        } catch (const Exception& error) {
            ErrorDisplay::show(error);
        }
    }
    return module;
}
