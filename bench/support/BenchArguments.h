#pragma once
// BenchArguments: the command line of a benchmark program, read against a table of its options.
// Each option names where its value goes and which values are good. A missing or bad value or an
// unknown option prints the problem and the program's usage line on the standard error and ends
// the program with exit code 2, so a mistyped run never measures with a default.
//
// Used on the main thread before the run starts.
#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

namespace zvbench {

class BenchArguments {
public:
    using Check = std::function<bool(double)>;

    // `usage`: what follows "usage: " in the message of a bad command line.
    explicit BenchArguments(std::string usage);

    // Checks for Double.
    static Check AtLeast(double min);
    static Check Above(double min);

    // --name N: a whole number from `min` to `max`.
    void Int(const QString& name, int* target, int min, int max);
    // --name S: a number that `check` accepts.
    void Double(const QString& name, double* target, Check check);
    // --name WxH: both sides even and at least `minSide`.
    void Size(const QString& name, int* width, int* height, int minSide);
    // --name TEXT
    void Text(const QString& name, QString* target);
    // --name TEXT, as often as given; each one is added.
    void Texts(const QString& name, QStringList* target);
    // --name alone sets `target` to `value`.
    void Flag(const QString& name, bool* target, bool value = true);

    // Reads `args` (the program's own name first) into the targets.
    void Parse(const QStringList& args) const;

    // Prints `problem` and the usage line and ends the program.
    [[noreturn]] void Fail(const QString& problem) const;

private:
    struct Option {
        QString name;
        bool takesValue;
        std::function<bool(const QString&)> read;  // false: a bad value
    };

    std::string m_usage;
    std::vector<Option> m_options;
};

} // namespace zvbench
