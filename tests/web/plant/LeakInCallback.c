/* A callback the web engine's script engine makes, which loses a block when TVAPP_PLANT_LEAK is set:
 * a page's script calls a function of ours through JavaScriptCore, as the engine's message
 * handlers are called, and the function keeps a text from GLib without freeing it. The leak check,
 * with the test suppressions of what those libraries keep, must report the block lost
 * (tests/web/LeakCheckTest.cpp). */
#include <jsc/jsc.h>
#include <stdlib.h>
#include <string.h>

static void told(const char* text) {
  const char* plant = getenv("TVAPP_PLANT_LEAK");
  if (plant && *plant) {
    char* kept = g_strdup(text);
    g_print("kept %zu bytes\n", strlen(kept) + 1);
  }
}

int main(void) {
  JSCContext* context = jsc_context_new();
  JSCValue* function = jsc_value_new_function(context, "told", G_CALLBACK(told), NULL, NULL, G_TYPE_NONE, 1,
                                              G_TYPE_STRING);
  jsc_context_set_value(context, "told", function);
  JSCValue* result = jsc_context_evaluate(context, "told('a text from the page')", -1);
  g_object_unref(result);
  g_object_unref(function);
  g_object_unref(context);
  return 0;
}
