#pragma once

#include "lib/DataCenter/BaseModel.h"

// The FTP account the submissions service hands out.
class FtpAccount : public BaseModel {
  TV_MODEL_FIELDS(FtpAccount)

  model_mapping::Text ftp_username, ftp_password, ftp_server, ftp_port, ftp_expire;
  int32_t ftp_connect_limit = 0;
};
