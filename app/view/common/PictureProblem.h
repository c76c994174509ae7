#pragma once

#include "platform/ui/Image.h"

#include <filesystem>
#include <string>

// What the person hears about a picture they picked that could not be taken: which one, and why.
// The submission editor and the chat's picture sending say it alike.
namespace picture_problem {

// The picture's bytes do not make a picture (a cut or damaged file).
inline constexpr const char* kUnreadableText = "图片无法读取";
// The picture could not be written where it is kept (a full or read-only disk).
inline constexpr const char* kUnstorableText = "存储空间不足或无法写入";

// "图片“晚霞.jpg”无法添加：图片无法读取"; a picture without a file name is named by its place
// among those picked (`ordinal`, from 1). `verb` is what could not be done ("添加", "发送").
inline std::string sentence(const ui::ImageRef& image, size_t ordinal, const std::string& verb,
                            const std::string& why) {
  const std::string name = image ? std::filesystem::path(image->path()).filename().string() : std::string();
  const std::string which = name.empty() ? "第" + std::to_string(ordinal) + "张图片" : "图片“" + name + "”";
  return which + "无法" + verb + "：" + why;
}

}  // namespace picture_problem
