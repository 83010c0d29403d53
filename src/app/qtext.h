// Korean literals of the source (UTF-8) and CP949 model text at the Qt edge.
#pragma once

#include <string>
#include <string_view>

#include <QString>

#include "base/text.h"

namespace tolvan {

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
