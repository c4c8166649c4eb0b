// Makes a folder's or file's access rights bind the test process, also when it runs as the
// super-user (as CI does): while an AccessRightsBind lives, the capabilities that override access
// rights (reading, writing and searching any file, and acting as any file's owner) are taken out
// of the process's effective set; they stay permitted and come back when it goes. For a process
// without those capabilities it changes nothing.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport {

class AccessRightsBind {
 public:
  AccessRightsBind() {
    if (!read()) return;
    saved_[0] = data_[0];
    saved_[1] = data_[1];
    constexpr unsigned overrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);
    data_[0].effective &= ~overrides;
    changed_ = write(data_);
  }
  ~AccessRightsBind() {
    if (changed_) write(saved_);
  }
  AccessRightsBind(const AccessRightsBind&) = delete;
  AccessRightsBind& operator=(const AccessRightsBind&) = delete;

 private:
  bool read() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &header, data_) == 0;
  }
  static bool write(__user_cap_data_struct* data) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capset, &header, data) == 0;
  }

  __user_cap_data_struct data_[2]{};
  __user_cap_data_struct saved_[2]{};
  bool changed_ = false;
};

}  // namespace testsupport
