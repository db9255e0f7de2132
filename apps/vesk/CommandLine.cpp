#include "CommandLine.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "OneLine.h"

namespace Tech::Vesk::Cli {

namespace {

// A word that stands where a word may stand, but that CLI11 would read as a
// one-letter option, is marked with a NUL, which no argument holds.
constexpr char kWordMark = '\0';

/// `args` as CLI11 takes them: the last first, and a word such as "-x" marked
/// as a word. No command has one-letter options: such a word is a text, a
/// body or a file, unless it is the value of the option before it.
std::vector<std::string> forCli11(const CLI::App& app, Args args) {
    std::vector<std::string> reversed;
    reversed.reserve(args.size());
    bool valueNext = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") { // what follows is words: CLI11 knows
            reversed.insert(reversed.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
            break;
        }
        const bool dashWord = arg.size() > 1 && arg[0] == '-' && arg[1] != '-';
        reversed.push_back(dashWord && !valueNext ? kWordMark + arg : arg);
        const CLI::Option* option =
            arg.starts_with("--") && arg.find('=') == std::string::npos ? app.get_option_no_throw(arg) : nullptr;
        valueNext = !valueNext && option && option->nonpositional() && option->get_items_expected_max() > 0;
    }
    std::reverse(reversed.begin(), reversed.end());
    return reversed;
}

} // namespace

int Io::BadUsage(std::string_view problem) const {
    err << command.prefix << problem << "\n" << command.gap << command.help;
    return kBadUsage;
}

int Io::Failed(std::string_view problem) const {
    err << command.prefix << problem << "\n";
    return kFailed;
}

/// An action, or the command's main one: its options and its words.
struct CommandLine::Slot {
    std::string name;
    CLI::App app;
    std::vector<std::string> words;
    Handler handler;

    Slot(std::string action, Handler run) : name(std::move(action)), handler(std::move(run)) {
        // Help is answered before parsing; the help flag would be a word of its own.
        app.set_help_flag();
        // Unknown options are collected in order and named in the command's words.
        app.allow_extras();
        app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
        app.add_option("words", words);
    }
};

CommandLine::CommandLine(const Command& command, Args args, std::ostream& out, std::ostream& err)
    : io_{command, out, err}, args_(args) {}

CommandLine::~CommandLine() = default;

CLI::App& CommandLine::Action(std::string name, Handler handler) {
    return actions_.emplace_back(std::make_unique<Slot>(std::move(name), std::move(handler)))->app;
}

CLI::App& CommandLine::Main(Handler handler) {
    main_ = std::make_unique<Slot>(std::string(), std::move(handler));
    return main_->app;
}

CLI::Option* CommandLine::NotEmpty(CLI::Option* option) {
    notEmpty_.insert(option);
    return option;
}

CLI::Option* CommandLine::Once(CLI::Option* option) {
    once_.insert(option);
    return option;
}

CLI::Option* CommandLine::Needs(CLI::Option* option, std::string what) {
    needs_[option] = std::move(what);
    return option;
}

int CommandLine::Run() {
    // Help is what was asked for wherever it stands, unless after "--".
    for (const std::string& arg : args_) {
        if (arg == "--") break;
        if (arg == "-h" || arg == "--help") {
            io_.out << io_.command.help;
            return kDone;
        }
    }
    if (!args_.empty()) {
        for (const auto& slot : actions_)
            if (slot->name == args_[0]) return parseAndRun(*slot, args_.subspan(1));
        if (!main_ && args_[0] == "help") {
            io_.out << io_.command.help;
            return kDone;
        }
    }
    if (main_) return parseAndRun(*main_, args_);
    if (args_.empty()) return io_.BadUsage("missing subcommand");
    return io_.BadUsage("unknown subcommand '" + OneLine(args_[0]) + "'");
}

int CommandLine::parseAndRun(Slot& slot, Args args) {
    CLI::App& app = slot.app;
    // Each time an option is given it takes one value: the words after it
    // are the action's, even for an option that collects a list.
    for (CLI::Option* option : app.get_options())
        if (option->nonpositional()) option->allow_extra_args(false);
    std::vector<std::string> reversed = forCli11(app, args);
    std::optional<std::string> problem;
    try {
        app.parse(reversed);
    } catch (const CLI::ArgumentMismatch& e) {
        // An option runs out of values only at the end of the line.
        const bool atAnOption = !args.empty() && app.get_option_no_throw(args.back().substr(0, args.back().find('=')));
        problem = atAnOption ? needs(app, args.back()) : OneLine(e.what());
    } catch (const CLI::ParseError& e) {
        problem = OneLine(e.what());
    }
    // An unknown option is named first: CLI11 checks values only after every word is read.
    for (const std::string& word : app.remaining())
        if (word != "--") return unknownWord(word);
    if (problem) return io_.BadUsage(*problem);
    for (const CLI::Option* option : app.get_options()) {
        if (once_.contains(option) && option->count() > 1) return io_.BadUsage(option->get_name() + " is given twice");
        if (notEmpty_.contains(option))
            for (const std::string& value : option->results())
                if (value.empty()) return io_.BadUsage(needs(app, option->get_name()));
    }
    for (std::string& word : slot.words)
        if (word.starts_with(kWordMark)) word.erase(0, 1);
    return slot.handler(slot.words, io_);
}

int CommandLine::unknownWord(const std::string& word) const {
    return io_.BadUsage(fmt::format(fmt::runtime(io_.command.unknownOption), OneLine(word)));
}

std::string CommandLine::needs(const CLI::App& app, std::string name) const {
    name.resize(std::min(name.size(), name.find('=')));
    const CLI::Option* option = app.get_option_no_throw(name);
    const auto what = option ? needs_.find(option) : needs_.end();
    return OneLine(name) + " needs " + (what != needs_.end() ? what->second : std::string("a value"));
}

} // namespace Tech::Vesk::Cli
