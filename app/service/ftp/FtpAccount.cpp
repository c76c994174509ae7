/*
 * Ties each account key to the FtpAccount member of the same name, in one table that is built at
 * the first call and shared afterwards.
 */
#include "service/ftp/FtpAccount.h"

#include "lib/DataCenter/ModelFieldsMapping.h"

const ModelFields<FtpAccount>& FtpAccount::fields() {
  using M = FtpAccount;
  static const ModelFields<M> table("FtpAccount", {{"ftp_username", &M::ftp_username},
                                                   {"ftp_password", &M::ftp_password},
                                                   {"ftp_server", &M::ftp_server},
                                                   {"ftp_port", &M::ftp_port},
                                                   {"ftp_expire", &M::ftp_expire},
                                                   {"ftp_connect_limit", &M::ftp_connect_limit}});
  return table;
}
// Instantiates the mapping code for this type in this source file.
template class ModelFields<FtpAccount>;
