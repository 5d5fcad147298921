#pragma once
// The built-in animation types: their ids and the names the operator sees, in
// the order every animation list shows them. Type 113 (a custom effect stored
// by name in the CG store) has no entry.
#include <QString>

struct CartoonType {
    const char* name; // UTF-8
    int id;

    QString Name() const { return QString::fromUtf8(name); }
};

inline constexpr CartoonType CartoonTypeTable[] = {
    {"静止", 0},       {"向右飞入", 101}, {"向左飞入", 102}, {"向下飞入", 103},
    {"向上飞入", 104}, {"向右飞出", 105}, {"向左飞出", 106}, {"向下飞出", 107},
    {"向上飞出", 108}, {"淡入", 109},     {"淡出", 110},
};

inline constexpr int kCartoonTypeCustom = 113;

// The table entry with this id, or null.
inline const CartoonType* FindCartoonType(int id)
{
    for (const CartoonType& type : CartoonTypeTable)
        if (type.id == id)
            return &type;
    return nullptr;
}
