/*
 * Each registering method appends an Option whose lambda captures the caller's pointer, and Parse
 * later runs those lambdas in command-line order. Registration therefore has to come before Parse,
 * and the targets have to outlive it. An option that is not given writes nothing, so its target
 * keeps the caller's initial value as the default. The first problem ends the process through
 * Fail, so Parse has no error to return.
 */
#include "bench/support/BenchArguments.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace zvbench {

BenchArguments::BenchArguments(std::string usage) : m_usage(std::move(usage)) {}

BenchArguments::Check BenchArguments::AtLeast(double min)
{
    return [min](double v) { return v >= min; };
}

BenchArguments::Check BenchArguments::Above(double min)
{
    return [min](double v) { return v > min; };
}

void BenchArguments::Int(const QString& name, int* target, int min, int max)
{
    m_options.push_back({name, true, [target, min, max](const QString& value) {
                             bool ok = false;
                             *target = value.toInt(&ok);
                             // ok is tested first: text that is no number leaves 0 in the target,
                             // and 0 may lie within the range.
                             return ok && *target >= min && *target <= max;
                         }});
}

void BenchArguments::Double(const QString& name, double* target, Check check)
{
    m_options.push_back({name, true, [target, check](const QString& value) {
                             bool ok = false;
                             *target = value.toDouble(&ok);
                             return ok && check(*target);
                         }});
}

void BenchArguments::Size(const QString& name, int* width, int* height, int minSide)
{
    m_options.push_back({name, true, [width, height, minSide](const QString& value) {
                             // 1280x720 gives two parts; 1280 gives one and 1x2x3 three, and both
                             // are refused. A capital X does not split.
                             const QStringList wh = value.split('x');
                             if (wh.size() != 2)
                                 return false;
                             bool okW = false, okH = false;
                             *width = wh[0].toInt(&okW);
                             *height = wh[1].toInt(&okH);
                             // With a minSide of 16, 1280x720 passes and 1280x721 fails on its odd
                             // height.
                             return okW && okH && *width >= minSide && *height >= minSide && *width % 2 == 0 &&
                                    *height % 2 == 0;
                         }});
}

void BenchArguments::Text(const QString& name, QString* target)
{
    m_options.push_back({name, true, [target](const QString& value) {
                             *target = value;
                             return true;
                         }});
}

void BenchArguments::Texts(const QString& name, QStringList* target)
{
    // Appending keeps what the list held before, so entries the caller put in stay in front of the
    // given ones.
    m_options.push_back({name, true, [target](const QString& value) {
                             *target << value;
                             return true;
                         }});
}

void BenchArguments::Flag(const QString& name, bool* target, bool value)
{
    m_options.push_back({name, false, [target, value](const QString&) {
                             *target = value;
                             return true;
                         }});
}

void BenchArguments::Parse(const QStringList& args) const
{
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const Option* option = nullptr;
        // There is no break: of two options registered under one name, the later one is used.
        for (const Option& o : m_options)
            if (o.name == a)
                option = &o;
        if (!option)
            Fail("unknown option " + a);
        QString value;
        if (option->takesValue) {
            if (i + 1 >= args.size())
                Fail(a + " needs a value");
            // Stepping past the value keeps the loop from reading it as an option. It is taken
            // whatever it looks like, even when it begins with dashes.
            value = args[++i];
        }
        if (!option->read(value))
            Fail("bad value for " + a);
    }
}

void BenchArguments::Fail(const QString& problem) const
{
    std::fprintf(stderr, "%s\nusage: %s\n", qPrintable(problem), m_usage.c_str());
    // std::exit does not unwind the stack, so destructors of the callers' locals do not run.
    std::exit(2);
}

} // namespace zvbench
