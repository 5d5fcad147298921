#pragma once
// Small helpers for hand-built forms: named widgets and layouts in one line each, as a
// generated form would create them.
#include <QBoxLayout>
#include <QLatin1String>
#include <QSpacerItem>
#include <QWidget>

#include <initializer_list>

namespace FormKit {

template <class T, class Parent>
T* Named(Parent* parent, const char* name)
{
    T* object = new T(parent);
    object->setObjectName(QLatin1String(name));
    return object;
}

// A layout of `spacing` with margins (left, top, right, bottom); -1 keeps the style's margin.
// With `owner` it is set on that widget, else it is meant to be nested in another layout.
template <class Layout>
Layout* Box(const char* name, int spacing, int left = 0, int top = 0, int right = 0, int bottom = 0,
            QWidget* owner = nullptr)
{
    Layout* layout = owner ? new Layout(owner) : new Layout();
    layout->setObjectName(QLatin1String(name));
    layout->setSpacing(spacing);
    layout->setContentsMargins(left, top, right, bottom);
    return layout;
}

inline QHBoxLayout* HBox(const char* name, int spacing, int left = 0, int top = 0, int right = 0, int bottom = 0,
                         QWidget* owner = nullptr)
{
    return Box<QHBoxLayout>(name, spacing, left, top, right, bottom, owner);
}

inline QVBoxLayout* VBox(const char* name, int spacing, int left = 0, int top = 0, int right = 0, int bottom = 0,
                         QWidget* owner = nullptr)
{
    return Box<QVBoxLayout>(name, spacing, left, top, right, bottom, owner);
}

// Adds `widgets` to `layout`, in order.
inline void AddWidgets(QBoxLayout* layout, std::initializer_list<QWidget*> widgets)
{
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
}

inline QSpacerItem* Spacer(int w, int h, QSizePolicy::Policy horizontal, QSizePolicy::Policy vertical)
{
    return new QSpacerItem(w, h, horizontal, vertical);
}

inline QSpacerItem* HStretch(int w = 40, int h = 20)
{
    return Spacer(w, h, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

inline QSpacerItem* VStretch(int w = 20, int h = 40)
{
    return Spacer(w, h, QSizePolicy::Minimum, QSizePolicy::Expanding);
}

} // namespace FormKit
