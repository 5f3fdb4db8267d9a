// Trace tests: a registry store of their own, a debug window that starts
// fresh, and the process-wide state they touch put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/MainBlock.h"
#include "elements/trace/zeDebug.h"
#include "platform/qt/TestSupport.h"

// Notes the values that reach it, and where they were.
struct TValueProbe {
    void Record(TData& data, std::uint16_t) {
        seen.push_back(&data);
        kinds.push_back(data.Kind);
    }
    std::vector<const TData*> seen;
    std::vector<std::uint8_t> kinds;
};

class TraceTest : public testing::Test {
protected:
    void SetUp() override {
        const char* store = std::getenv("ZELMO_REGISTRY");
        savedStore = store ? std::optional<std::string>(store) : std::nullopt;
        std::string pattern = (std::filesystem::temp_directory_path() / "zelmo-trace-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        directory = pattern;
        storePath = directory + "/registry.sqlite3";
        setenv("ZELMO_REGISTRY", storePath.c_str(), 1);
        savedClipboard = platformtest::SystemClipboardText();
        savedEventHook = EventHook;
        savedPullHook = PullHook;
        savedInitProcs = InitProcs;
        InitProcs.clear();
    }

    void TearDown() override {
        // The window forgets a freed form, so the next test builds its own.
        delete DebugWindow.DebugForm;
        elements.clear();
        EventHook = savedEventHook;
        PullHook = savedPullHook;
        InitProcs = savedInitProcs;
        platformtest::SetSystemClipboardText(savedClipboard);
        if (savedStore)
            setenv("ZELMO_REGISTRY", savedStore->c_str(), 1);
        else
            unsetenv("ZELMO_REGISTRY");
        std::error_code error;
        std::filesystem::remove_all(directory, error);
    }

    // A trace element with the properties the test program gives it, then
    // registered, as its container does.
    TZEDebug* MakeDebug(const char* name1 = "WEPoint", const char* name2 = "VDPoint", const char* name3 = "",
                        std::int32_t logSize = 0, bool enabled = true) {
        elements.push_back(std::make_unique<TZEDebug>());
        TZEDebug* debug = elements.back().get();
        debug->Delay = 100;
        debug->PointName1 = name1;
        debug->PointName2 = name2;
        debug->PointName3 = name3;
        debug->LogSize = logSize;
        debug->LogFormat = "%time Type = %type : %data";
        debug->RegisterPoints(enabled);
        debug->PauseOnTrace = false;
        return debug;
    }

    // A cell of a row (1-based) as the window shows it: 0 Name, 1 Value,
    // 2 Type, 3 Count.
    static std::string Cell(int row, int column) {
        return platformtest::ListCellText(DebugWindow.List, row - 1, column);
    }

    std::string directory;
    std::string storePath;
    std::vector<std::unique_ptr<TZEDebug>> elements;

private:
    std::optional<std::string> savedStore;
    std::string savedClipboard;
    TDispatchHook savedEventHook = NoDispatch;
    TDispatchHook savedPullHook = NoDispatch;
    std::vector<TInitProc> savedInitProcs;
};

// Values and chains built for one test, as TChain().Integer(5).String("a");
// the records stay where they are when the chain moves.
class TChain {
public:
    TChain&& Integer(std::int32_t value) && {
        Add(dkInteger).IntValue = value;
        return std::move(*this);
    }
    TChain&& String(const char* value) && {
        Add(dkString).StrValue = value;
        return std::move(*this);
    }
    TChain&& Kind(std::uint8_t kind) && {
        Add(kind);
        return std::move(*this);
    }
    TData& First() { return *records.front(); }

private:
    TData& Add(std::uint8_t kind) {
        records.push_back(std::make_unique<TData>());
        records.back()->Kind = kind;
        if (records.size() > 1) records[records.size() - 2]->Next = records.back().get();
        return *records.back();
    }
    std::vector<std::unique_ptr<TData>> records;
};
