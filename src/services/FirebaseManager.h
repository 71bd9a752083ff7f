// Makes sure the app-services SDK can be used; its IsInitialized() gates all analytics logging.
#pragma once

#include "services/ServiceManager.h"

namespace Vemko::Firebase {

class FirebaseManager : public Utilities::SingletonServiceManager<FirebaseManager> {
 protected:
  engine::Task StartRoutine() override;
};

}  // namespace Vemko::Firebase
