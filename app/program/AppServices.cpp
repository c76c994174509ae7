#include "program/AppServices.h"

#include "lib/DataCenter/ConfigService.h"
#include "lib/DataCenter/LocationService.h"
#include "lib/DataCenter/MenuRssStoreService.h"
#include "lib/DataCenter/MenuService.h"
#include "lib/DataCenter/NetStatusMonitor.h"
#include "lib/DataCenter/PushHandleService.h"
#include "lib/DataCenter/VersionCheckService.h"
#include "lib/DataCenter/class/netService/BBSService.h"
#include "lib/DataCenter/class/netService/FunService.h"
#include "lib/DataCenter/class/netService/LiveImageService.h"
#include "lib/DataCenter/class/netService/MobService.h"
#include "lib/DataCenter/class/netService/ShotService.h"
#include "lib/DataCenter/class/userService/SingleUserService.h"
#include "lib/DataCenter/class/userService/UserService.h"
#include "program/JumpService.h"
#include "service/AudioService.h"
#include "service/StatisticsService.h"
#include "service/ftp/ActivitiesStoreService.h"
#include "service/ftp/FTPService.h"
#include "service/message/ChatMessageService.h"
#include "service/message/ConversationService.h"
#include "service/message/HiDownLoadManager.h"
#include "service/message/HiLocalFilePathManager.h"
#include "view/chat/AudioRecordPlay.h"
#include "view/common/ShareService.h"
#include "view/store/CueToneService.h"
#include "view/upload/LibraryService.h"

#include "platform/foundation/ServiceHost.h"

#include <memory>

void AppServices::declareIn(foundation::ServiceHost& host) {
  // The data layer. The edition's configuration first: every other reads its hosts and keys.
  host.declare<ConfigService>();
  host.declare<NetStatusMonitor>();
  // The session: the stored user, then the handler of a session signed in elsewhere, which clears it.
  host.declare<UserService>();
  host.declare<SingleUserService>();
  host.declare<LocationService>();
  // Push tags name the signed-in user.
  host.declare<PushHandleService>();
  host.declare<MenuService>();
  host.declare<MenuRssStoreService>();
  // The request services of the service hosts.
  host.declare<BBSService>();
  host.declare<FunService>();
  host.declare<ShotService>();
  host.declare<MobService>();
  host.declare<LiveImageService>();
  // Held by a shared pointer: its update alert holds it weakly and may be up until the end.
  host.declare<std::shared_ptr<VersionCheckService>>();

  // The long-running services. Usage records go out last: the others report to it as they end.
  host.declare<StatisticsService>();
  host.declare<AudioService>();
  // Submissions: the task records, then the upload queue that works through them.
  host.declare<ActivitiesStoreService>();
  host.declare<FTPService>();
  // Messages with the station: the media files' folders, the conversations, their messages, and the
  // downloads of the messages' media.
  host.declare<HiLocalFilePathManager>();
  host.declare<ConversationService>();
  host.declare<ChatMessageService>();
  host.declare<HiDownLoadManager>();

  // The screens' services.
  host.declare<ShareService>();
  host.declare<LibraryService>();
  host.declare<AudioRecordPlay>();
  host.declare<CueToneService>();

  // The program's jump dispatcher, which opens screens that use all of the above.
  host.declare<JumpService>();
}
