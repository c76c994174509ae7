/*
 * Maps an errno value to one short Chinese sentence for the screen; related codes fall through to
 * a shared sentence, and a number with no case of its own, 0 included, gets the general one.
 */
#include "platform/foundation/SystemErrorText.h"

#include <cerrno>

namespace foundation {

std::string systemErrorText(int errorNumber) {
  switch (errorNumber) {
    case ENOSPC:
    case EDQUOT: return "磁盘空间不足";
    case EACCES:
    case EPERM: return "没有写入的权限";
    case EROFS: return "存储是只读的";
    case ENOENT:
    case ENOTDIR: return "存放的文件夹不存在或无法使用";
    case EISDIR: return "同名的文件夹已存在";
    case EEXIST: return "同名的文件已存在";
    case EMFILE:
    case ENFILE: return "打开的文件太多";
    case EFBIG: return "文件太大";
    case ENAMETOOLONG: return "文件名太长";
    case EIO: return "存储读写出错";
    default: return "存储空间不足或无法写入";
  }
}

}  // namespace foundation
