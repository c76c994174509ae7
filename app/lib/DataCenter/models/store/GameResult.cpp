/*
 * Ties the JSON keys of a draw result to its members, which is all the code this model needs
 * beyond its base class.
 */
#include "lib/DataCenter/models/store/GameResult.h"

#include "lib/DataCenter/ModelFieldsMapping.h"

const ModelFields<GameResult>& GameResult::fields() {
  using M = GameResult;
  // `num` and `rtime` are numeric and start at 0, while the others are optional texts. A result
  // nobody filled therefore reads as nothing won.
  static const ModelFields<M> table("GameResult", {
                                                      {"num", &M::num},
                                                      {"message", &M::message},
                                                      {"soundid", &M::soundid},
                                                      {"type", &M::type},
                                                      {"rtime", &M::rtime},
                                                      {"itemimg", &M::itemimg},
                                                  });
  return table;
}
template class ModelFields<GameResult>;
