// The basics: durations, the language choice and the shared dialog buttons, in Japanese.
import type { AreaTexts } from '../areas';

export const basics: AreaTexts<'basics'> = {
  // time
  'time.m': '{m}分',
  'time.h': '{h}時間',
  'time.hm': '{h}時間{m}分',
  // lang
  'lang.label': '言語',
  'lang.auto': '端末の設定（{name}）',
  'lang.title': 'メニューやメッセージの言語です。切り替えるとカフェを再読み込みします。',
  'lang.reviewNote': '現在は機械翻訳です。修正のご提案を歓迎します。',
  // common
  'common.done': '完了',
  'common.close': '閉じる',
  'common.cancel': 'キャンセル',
};
