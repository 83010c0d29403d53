// Text at the Qt edge: Korean literals of the source (UTF-8) and the code-page-949
// bytes that models and files hold.
#pragma once

#include <string>
#include <string_view>

#include <QString>

#include "base/text.h"

namespace tolvan {

// Q(u8"현재가") for a QString; K(u8"현재가") (base/text.h) for CP949 bytes.
inline QString Q(std::u8string_view utf8) {
    return QString::fromUtf8(reinterpret_cast<const char*>(utf8.data()), qsizetype(utf8.size()));
}
inline QString FromCp949(std::string_view cp949) {
    return QString::fromStdString(ToUtf8(cp949));
}
inline std::string ToCp949(const QString& text) {
    return FromUtf8(text.toStdString());
}

}  // namespace tolvan
