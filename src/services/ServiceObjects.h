// The service layer's objects of the first scene and how their outcomes are chained: the app-services
// dependency check leads to remote configuration; analytics starts on its own. Nothing in the game
// waits for any of them.
#pragma once

namespace engine {
class Runtime;
}

namespace Vemko {

// The dispatcher and the notification center, made once on the main thread at start-up.
void CreateMainThreadServices(engine::Runtime& runtime);
// Called by the first scene's builder.
void CreateServiceObjects(engine::Runtime& runtime);

}  // namespace Vemko
