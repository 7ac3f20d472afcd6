#pragma once
// The round trips to the server that the everyday actions cost, as the server engine counts its
// waits for the server's answer: start-up (the data module made as the program makes it), a move
// to the next teacher, a search and a save of a load row. Prints one line per action in the
// usual columns, "roundtrips-ACTION SIZE COUNT TARGET RATIO": the count in OURS_MS and the most
// the action may cost in RAW_MS.

#include "BenchDatabase.h"
#include "Unit2.h"

#include <QString>
#include <functional>
#include <memory>

void reportRoundTrips(const BenchSize& size,
                      const std::function<std::unique_ptr<TDataModule2>()>& makeModule,
                      const QString& searchText);
