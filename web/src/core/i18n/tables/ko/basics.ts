// The basics: durations, the language choice and the shared dialog buttons, in Korean.
import type { AreaTexts } from '../areas';

export const basics: AreaTexts<'basics'> = {
  // time
  'time.m': '{m}분',
  'time.h': '{h}시간',
  'time.hm': '{h}시간 {m}분',
  // lang
  'lang.label': '언어',
  'lang.auto': '기기 설정({name})',
  'lang.title': '메뉴와 메시지에 쓰는 언어입니다. 바꾸면 카페를 다시 불러옵니다.',
  'lang.reviewNote': '지금은 기계 번역입니다. 수정 제안을 환영합니다.',
  // common
  'common.done': '완료',
  'common.close': '닫기',
  'common.cancel': '취소',
};
