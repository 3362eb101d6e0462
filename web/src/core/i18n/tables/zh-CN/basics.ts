// The basics: durations, the language choice and the shared dialog buttons, in Simplified Chinese.
import type { AreaTexts } from '../areas';

export const basics: AreaTexts<'basics'> = {
  // time
  'time.m': '{m}分',
  'time.h': '{h}小时',
  'time.hm': '{h}小时{m}分',
  // lang
  'lang.label': '语言',
  'lang.auto': '跟随设备（{name}）',
  'lang.title': '菜单和消息使用的语言。切换后咖啡馆会重新加载。',
  'lang.reviewNote': '目前为机器翻译，欢迎指正。',
  // common
  'common.done': '完成',
  'common.close': '关闭',
  'common.cancel': '取消',
};
