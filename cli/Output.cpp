#include "Output.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "Clock.h"
#include "Console.h"
#include "JsonReply.h"

namespace {

std::string UtcTime(int64_t seconds) {
    SYSTEMTIME utc;
    if (!UtcCalendar(seconds, &utc)) return "";
    char text[64];
    std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02uZ", utc.wYear, utc.wMonth,
                  utc.wDay, utc.wHour, utc.wMinute, utc.wSecond);
    return text;
}

// "ok" padded to 9 gains seven spaces; a word at or over the width comes back uncut.
std::string Padded(std::string word, size_t width) {
    if (word.size() < width) word.append(width - word.size(), ' ');
    return word;
}

const char* const kKeptWord = "kept";

const char* ResultWord(const ItemView& item, const char* doneWord, const char* failedWord) {
    return item.done ? doneWord : item.kept ? kKeptWord : failedWord;
}

std::string ItemLine(const ItemView& item, const char* doneWord, const char* failedWord) {
    constexpr size_t kWordWidth = 12;
    std::string line = Padded(ResultWord(item, doneWord, failedWord), kWordWidth) + item.name;
    if (!item.done && !item.problem.empty()) line += ": " + item.problem;
    return line + "\n";
}

// Every item as a line; the run's end as a line on standard output, or, when it failed, on
// standard error. The lines go out in batches rather than a write each, which in a restore
// of many small files would cost as much as the deletions; a batch leaves at a size or
// after a moment, so that a reader of the pipe still follows the run as it goes. With
// itemsAtEnd (a repair, whose entries are written only when all of them are) the items wait
// for the end, and a failure's cause comes first.
class LineDisplay : public RunDisplay {
public:
    LineDisplay(const char* doneWord, const char* failedWord, bool itemsAtEnd)
        : doneWord_(doneWord), failedWord_(failedWord), itemsAtEnd_(itemsAtEnd) {}
    void Item(int, int, const ItemView& item) override {
        if (itemsAtEnd_) return;
        pending_ += ItemLine(item, doneWord_, failedWord_);
        const auto now = std::chrono::steady_clock::now();
        if (pending_.size() >= kBatchBytes || now - sent_ >= kBatchTime) Send(now);
    }
    void Finish(const RunView& outcome) override { Finish(outcome, false); }

protected:
    // onlyUndone: only the items that weren't done (what a bar leaves behind it).
    void Finish(const RunView& outcome, bool onlyUndone) {
        if (itemsAtEnd_) {
            if (!outcome.ok) SayError(outcome.message);
            for (const ItemView& item : outcome.items) {
                if (!onlyUndone || !item.done) pending_ += ItemLine(item, doneWord_, failedWord_);
            }
        }
        Send(std::chrono::steady_clock::now());
        if (outcome.ok)
            WriteOut(outcome.message + "\n");
        else if (!itemsAtEnd_)
            SayError(outcome.message);
    }

    const char* doneWord_;
    const char* failedWord_;
    const bool itemsAtEnd_;

private:
    static constexpr size_t kBatchBytes = 32 * 1024;
    static constexpr std::chrono::milliseconds kBatchTime{100};
    void Send(std::chrono::steady_clock::time_point now) {
        if (!pending_.empty()) WriteOut(pending_);
        pending_.clear();
        sent_ = now;
    }
    std::string pending_;
    std::chrono::steady_clock::time_point sent_ = std::chrono::steady_clock::now();
};

// One line redrawn in place: a bar, the count and the item's name. Items that failed stay
// as lines above it (with itemsAtEnd, below the cause once the run has ended).
class BarDisplay : public LineDisplay {
public:
    using LineDisplay::LineDisplay;
    void Item(int current, int total, const ItemView& item) override {
        if (!item.done && !itemsAtEnd_) {
            Clear();
            WriteOut(ItemLine(item, doneWord_, failedWord_));
        }
        constexpr int kBarWidth = 30;
        const int filled = total > 0 ? kBarWidth * current / total : kBarWidth;
        std::string line = "[" + std::string(filled, '#') + std::string(kBarWidth - filled, '.') +
                           "] " + std::to_string(current) + "/" + std::to_string(total) + " " +
                           item.name;
        if (line.size() > kLineWidth) line.resize(kLineWidth);
        WriteOut("\r" + Padded(line, kLineWidth));
        drawn_ = true;
    }
    void Finish(const RunView& outcome) override {
        Clear();
        LineDisplay::Finish(outcome, true);
    }

private:
    static constexpr size_t kLineWidth = 79;  // fits an 80-column terminal without wrapping
    void Clear() {
        if (drawn_) WriteOut("\r" + std::string(kLineWidth, ' ') + "\r");
        drawn_ = false;
    }
    bool drawn_ = false;
};

// Nothing until the end, then one object.
class JsonDisplay : public RunDisplay {
public:
    JsonDisplay(const char* doneWord, const char* failedWord)
        : doneWord_(doneWord), failedWord_(failedWord) {}
    void Item(int, int, const ItemView&) override {}
    void Finish(const RunView& outcome) override {
        Json items = Json::array();
        for (const ItemView& item : outcome.items) {
            Json entry = {{"name", item.name},
                          {"result", ResultWord(item, doneWord_, failedWord_)}};
            if (!item.done) entry["error"] = TextOrNull(item.problem);
            items.push_back(std::move(entry));
        }
        const Json fields = {{"prefix", TextOrNull(outcome.prefix)},
                             {"folder", outcome.folder},
                             {"message", outcome.message},
                             {"items", std::move(items)}};
        if (outcome.ok)
            PrintJsonReply(true, fields);
        else
            PrintJsonFailure(outcome.message, fields);
    }

private:
    const char* doneWord_;
    const char* failedWord_;
};

}  // namespace

OutputForm ChooseOutputForm(bool json) {
    if (json) return OutputForm::kJson;
    return OutputIsTerminal() ? OutputForm::kBar : OutputForm::kLines;
}

const char* StatusWord(const StatusView& status) {
    return !status.found ? "not found" : status.complete ? "complete" : "incomplete";
}

Json StatusFields(const StatusView& status) {
    const std::string lastRepair = status.lastRepair != 0 ? UtcTime(status.lastRepair) : "";
    Json files = Json::object();
    for (const FileView& verdict : status.files) files[verdict.file] = verdict.state;
    return {{"prefix", TextOrNull(status.prefix)},
            {"folder", status.folder},
            {"found", status.found},
            {"complete", status.complete},
            {"files", std::move(files)},
            {"last_repair", TextOrNull(lastRepair)},
            {"payload", status.placeholderPayload ? "placeholder" : "decoders"}};
}

void ShowStatus(const StatusView& status, OutputForm form) {
    if (form == OutputForm::kJson) {
        PrintJsonReply(true, StatusFields(status));
        return;
    }
    const std::string lastRepair = status.lastRepair != 0 ? UtcTime(status.lastRepair) : "";
    std::string text;
    for (const FileView& verdict : status.files)
        text += Padded(verdict.state, 9) + verdict.file + "\n";
    text += std::string(StatusWord(status)) + ": " + status.folder;
    if (!status.prefix.empty()) text += " in the Wine prefix " + status.prefix;
    text +=
        "\nlast repair: " + (lastRepair.empty() ? std::string("none recorded") : lastRepair) + "\n";
    if (status.placeholderPayload) text += std::string(kPlaceholderBuildNote) + "\n";
    WriteOut(text);
}

void ShowFailure(const std::string& message, OutputForm form, const std::string& prefix) {
    SayError(message);
    if (form == OutputForm::kJson) PrintJsonFailure(message, {{"prefix", TextOrNull(prefix)}});
}

std::unique_ptr<RunDisplay> MakeRunDisplay(OutputForm form, const char* doneWord,
                                           const char* failedWord, bool itemsAtEnd) {
    switch (form) {
        case OutputForm::kJson:
            return std::make_unique<JsonDisplay>(doneWord, failedWord);
        case OutputForm::kBar:
            return std::make_unique<BarDisplay>(doneWord, failedWord, itemsAtEnd);
        case OutputForm::kLines:
        default:
            return std::make_unique<LineDisplay>(doneWord, failedWord, itemsAtEnd);
    }
}
